# Gives VkRulerError its error domain in the scanned GIR. g-ir-scanner pairs an
# error quark with its enumeration only while the quark is a function of the
# namespace, and vk_ruler_error_quark, named after VkRuler, becomes a static
# method of VkRuler first. Run with -DGIR=<file>.
file(READ ${GIR} _gir)
set(_plain "<enumeration name=\"RulerError\" c:type=\"VkRulerError\">")
set(_domain "<enumeration name=\"RulerError\" c:type=\"VkRulerError\" glib:error-domain=\"vk-ruler-error-quark\">")
string(FIND "${_gir}" "${_plain}" _at)
if(_at EQUAL -1)
  string(FIND "${_gir}" "${_domain}" _done)
  if(_done EQUAL -1)
    message(FATAL_ERROR "${GIR}: no enumeration RulerError to give its error domain")
  endif()
  return()
endif()
string(REPLACE "${_plain}" "${_domain}" _gir "${_gir}")
file(WRITE ${GIR} "${_gir}")
