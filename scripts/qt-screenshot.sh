#!/usr/bin/env bash
# Writes the pictures of docs/qt.md from the built Qt examples on Qt's
# offscreen platform: docs/qt-canvas.png (the canvas viewer), docs/qt-canvas-dark.png
# (the same with a dark palette) and docs/qt-form.png (the Designer form); and,
# where Qt Designer is installed, docs/qt-designer.png: the real Designer under
# Xvfb with both rulers dragged from its "VkGraph" group onto a form (the
# picture its test takes at the end).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_BUILD_DIR:-$root/build}"
cmake --build "$build_dir" --target vkrulers_qt_canvas vkrulers_qt_form qt_designer_tests
export QT_QPA_PLATFORM=offscreen
"$build_dir/bin/vkrulers-qt-canvas" --grab "$root/docs/qt-canvas.png"
"$build_dir/bin/vkrulers-qt-canvas" --dark --grab "$root/docs/qt-canvas-dark.png"
"$build_dir/bin/vkrulers-qt-form" --grab "$root/docs/qt-form.png" --quit-after 300
echo "qt-screenshot: wrote docs/qt-canvas.png, docs/qt-canvas-dark.png and docs/qt-form.png"
if [[ -x /usr/lib/qt6/bin/designer ]]; then
  VKRULERS_DESIGNER_SHOT="$root/docs/qt-designer.png" "$root/tests/gtk/with-xvfb.sh" \
    "$build_dir/bin/qt_designer_tests" --gtest_filter=DesignerGui.* >/dev/null
  echo "qt-screenshot: wrote docs/qt-designer.png"
fi
