// Text as a line of a log shows it: a file name may hold any byte but "/"
// and NUL, and printed as it is a line break in it would start what looks
// like another line of ours (a forged summary), an escape sequence would
// command the terminal, and bidirectional controls would reorder the line.
// Every line the programs write for a person (the terminal's log and
// messages, the window's Log and status bar) passes through Escaped once,
// where it is written, so no caller can forget it.
#pragma once

#include <string>
#include <string_view>

namespace quillbox::platform {

// `text` with what cannot be shown as itself escaped, everything else as it
// is (other languages' letters included):
//   line feed, tab, carriage return        \n  \t  \r
//   other C0 controls and DEL              \xHH      (\x1b for ESC)
//   a byte that is not part of UTF-8       \xHH      (one per byte)
//   C1 controls (U+0080 to U+009F), line
//   and paragraph separators, bidi marks,
//   embeddings, overrides and isolates     \uHHHH    (\u0085, \u202e)
// with lower-case hexadecimal digits. A backslash stands for itself, doubled
// only where it comes before n, t, r, x, u or another backslash (as shown),
// so that every \n, \t, \r, \xHH and \uHHHH on a line is an escape and a name
// such as "a\b" reads as it is.
std::string Escaped(std::string_view text);

}  // namespace quillbox::platform
