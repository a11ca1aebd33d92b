// "Lock After", the one setting the program keeps between runs, in the
// ordinary QSettings place (~/.config/quillbox/quillbox.conf). Everything
// else is forgotten on purpose.
#pragma once

namespace quillbox::app {

// Minutes without input until the window locks; 0 means never.
inline constexpr int kDefaultLockMinutes = 10;
// The choices Options > Lock After offers.
inline constexpr int kLockMinuteChoices[] = {1, 5, 10, 30, 60, 0};

int LoadLockMinutes();
void SaveLockMinutes(int minutes);

}  // namespace quillbox::app
