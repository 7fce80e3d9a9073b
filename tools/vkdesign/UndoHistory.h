// The form's undo history: every change is a step from one text of the form
// to the next, so that undoing one gives back every component exactly as it
// was, whatever the change touched. Unlimited; new steps drop those undone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vkdesign {

class TUndoHistory {
 public:
  // Starts again from `text`, with nothing to undo or redo.
  void Reset(std::string text);
  // Records the step `name` that turned the current text into `text`.
  void Push(std::string name, std::string text);

  // The current text: the form as the last step (or undo, or redo) left it.
  const std::string& Text() const { return FTexts[FPosition]; }
  bool CanUndo() const { return FPosition > 0; }
  bool CanRedo() const { return FPosition + 1 < FTexts.size(); }
  // The names of the steps an undo and a redo would take back or do again.
  const std::string& UndoName() const;
  const std::string& RedoName() const;
  // Goes back, or forward, one step; returns the text the form is to have.
  const std::string& Undo();
  const std::string& Redo();

 private:
  std::vector<std::string> FTexts{std::string()};  // the texts, the first before any step
  std::vector<std::string> FNames;  // FNames[i] leads from FTexts[i] to FTexts[i + 1]
  std::size_t FPosition = 0;
};

}  // namespace vkdesign
