// The main window's state as one value, and which commands it allows.
//
// Every control's availability is derived from this value, never set
// piecemeal by the commands: a command changes the state through the one
// function that also applies it (PartServices::ChangeState).
#pragma once

namespace quillbox::app {

// What the window is doing besides waiting for the user.
enum class Activity {
  Idle,
  Batch,    // a batch command runs over files
  Reading,  // a document is being read, decrypted and decoded
  Loading,  // a large document is being shown a slice at a time
  Saving,   // the editor's text is being sealed and written
};

// Why the running batch stops after the file in hand. When several reasons
// come together, the later in this list is the one its closing line names.
enum class StopReason {
  None,
  Closing,   // the window was asked to close
  Locked,    // the window locked: the password is needed no longer than this file
  Canceled,  // the user pressed Cancel or Esc
};

struct WindowState {
  Activity activity = Activity::Idle;
  bool locked = false;
  // Locked with nothing in the password field: nothing protects the text,
  // and unlocking is an explicit choice on the lock panel.
  bool lockedWithoutPassword = false;
  StopReason stop = StopReason::None;
  // A close asked for during an activity, carried out when it ends.
  bool closeWhenIdle = false;
  bool findBarOpen = false;
  // The Edit Text tab is the one shown (the first, at start).
  bool editorTabShown = true;

  bool Busy() const { return activity != Activity::Idle; }
  void RequestStop(StopReason reason) {
    if (reason > stop) stop = reason;
  }
};

// When a command may run.
enum class When {
  Always,       // Close and Exit: during a run they stop it; locked they still work
  Unlocked,     // what reads neither the password nor files: the view, options, Lock, About
  Idle,         // what reads the password, files or the text, or changes them
  Running,      // Cancel: while a batch runs and has not been canceled
  FindBarOpen,  // closing the find bar with Escape (Cancel's key during a batch)
  Editor,       // what acts on the editor (find, zoom, copy): its tab shows, the window is open
  EditorText,   // what changes the editor's text: as Editor, and the text may change now
};

constexpr bool Available(When when, const WindowState& state) {
  switch (when) {
    case When::Always:
      return true;
    case When::Unlocked:
      return !state.locked;
    case When::Idle:
      return !state.locked && state.activity == Activity::Idle;
    case When::Running:
      return !state.locked && state.activity == Activity::Batch &&
             state.stop != StopReason::Canceled;
    case When::FindBarOpen:
      return !state.locked && state.activity != Activity::Batch && state.findBarOpen;
    case When::Editor:
      return !state.locked && state.editorTabShown;
    case When::EditorText:
      // The text is not being read, shown or saved (see EditorReadOnly).
      return !state.locked && state.editorTabShown &&
             (state.activity == Activity::Idle || state.activity == Activity::Batch);
  }
  return false;
}

// What the controls beside the commands follow.

// Drops start batches and opens; while something runs they are refused, and
// the hint that invites them is gone.
inline bool DropsTaken(const WindowState& state) {
  return Available(When::Idle, state);
}
// A run reads the password afresh for each file, so it must not change.
inline bool PasswordReadOnly(const WindowState& state) {
  return state.Busy();
}
// The text being shown or saved is the text the editor holds then: it cannot
// change meanwhile.
inline bool EditorReadOnly(const WindowState& state) {
  return state.Busy() && state.activity != Activity::Batch;
}
// The progress bar and Cancel belong to a run; between runs an empty bar
// would look like a field to type into.
inline bool RunShown(const WindowState& state) {
  return state.activity == Activity::Batch;
}

}  // namespace quillbox::app
