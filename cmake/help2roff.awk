# Turns one CLI11 help text into man page source (roff).
#
#   awk -v command="vkruler trace" -f help2roff.awk < help.txt
#
# The help is: a description, a "Usage:" line, sections ("Positionals:",
# "Options:", "Subcommands:") of two-space indented items whose description
# follows after two or more spaces or on indented lines below, and a free
# footer. Items become tagged paragraphs; footer lines at the margin are
# filled text, indented footer lines (tables, examples) stay as they are.
# With `top` set, the description and usage are left out: the caller writes
# them as NAME and SYNOPSIS.

function esc(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  return text
}

# A line that roff would read as a request when it starts with . or '.
function line(text) {
  text = esc(text)
  if (text ~ /^[.']/) text = "\\&" text
  print text
}

function flush_item() {
  if (item_name == "") return
  print ".TP"
  print "\\fB" esc(item_name) "\\fR"
  if (item_text != "") line(item_text)
  item_name = ""
  item_text = ""
}

function set_verbatim(on) {
  if (on && !verbatim) print ".nf"
  if (!on && verbatim) print ".fi"
  verbatim = on
}

BEGIN {
  state = "description"
  verbatim = 0
  item_name = ""
  item_text = ""
}

state == "description" {
  if ($0 ~ /^Usage: /) {
    state = "between"
    if (!top) {
      print ".PP"
      print "\\fBUsage:\\fR " esc(substr($0, 8))
    }
    next
  }
  if (!top && $0 != "") line($0)
  next
}

/^(Positionals|Options|Subcommands):$/ && (state == "between" || state == "section") {
  flush_item()
  state = "section"
  heading = substr($0, 1, length($0) - 1)
  print ".PP"
  print "\\fB" heading ":\\fR"
  next
}

state == "section" {
  if ($0 == "") {
    flush_item()
    state = "between"
    next
  }
  if ($0 ~ /^  [^ ]/) {
    flush_item()
    rest = substr($0, 3)
    split_at = match(rest, /  +/)
    if (split_at) {
      item_name = substr(rest, 1, split_at - 1)
      item_text = substr(rest, split_at + RLENGTH)
    } else {
      item_name = rest
    }
    next
  }
  text = $0
  sub(/^ +/, "", text)
  item_text = item_text == "" ? text : item_text " " text
  next
}

state == "between" && $0 == "" { next }

{
  # The footer.
  if (state != "footer") {
    flush_item()
    print ".PP"
    state = "footer"
  }
  if ($0 == "") {
    set_verbatim(0)
    print ".PP"
  } else if ($0 ~ /^ /) {
    set_verbatim(1)
    line($0)
  } else {
    # A line that opens with a label ("Exit status: ...") starts a paragraph
    # of its own even when no blank line comes before it.
    if (!verbatim && previous != "" && $0 ~ /^[A-Z][A-Za-z ]*: /) print ".PP"
    set_verbatim(0)
    line($0)
  }
  previous = $0
}

END {
  flush_item()
  set_verbatim(0)
}
