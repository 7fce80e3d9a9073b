/*
 * Keeps one more text than names, with FPosition at the current text, so that undo and redo just
 * move the index.
 */
#include "UndoHistory.h"

namespace vkdesign {
namespace {
const std::string kNoStep;
}  // namespace

void TUndoHistory::Reset(std::string text) {
  FTexts.assign(1, std::move(text));
  FNames.clear();
  FPosition = 0;
}

void TUndoHistory::Push(std::string name, std::string text) {
  // After two steps and one undo FPosition is 1: two texts and one name stay, and the undone step
  // goes.
  FTexts.resize(FPosition + 1);
  FNames.resize(FPosition);
  FTexts.push_back(std::move(text));
  FNames.push_back(std::move(name));
  ++FPosition;
}

const std::string& TUndoHistory::UndoName() const {
  return CanUndo() ? FNames[FPosition - 1] : kNoStep;
}

const std::string& TUndoHistory::RedoName() const {
  return CanRedo() ? FNames[FPosition] : kNoStep;
}

const std::string& TUndoHistory::Undo() {
  if (CanUndo()) --FPosition;
  return Text();
}

const std::string& TUndoHistory::Redo() {
  if (CanRedo()) ++FPosition;
  return Text();
}

}  // namespace vkdesign
