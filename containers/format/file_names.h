// The names of plain text files, encrypted documents and file containers,
// and the names one turns into the other. What a file is, by its name and
// its content, is decided in file_kind.h.
#pragma once

#include <string>
#include <vector>

#include "platform/folder.h"

namespace quillbox::containers {

// The extension, lower-cased (ASCII), is ".txt".
bool IsTextFileName(const std::string& path);
// The extension is exactly ".sec" and is the file name's only extension.
bool IsDocumentName(const std::string& path);

// The name a document is saved under, always one IsDocumentName takes:
// `path` itself when it is a document name, else its folder part, its bare
// name with the dots left in it turned into dashes, and ".sec" (notes.txt
// becomes notes.sec, report.v2.txt report-v2.sec, report.pdf.sec
// report-pdf.sec).
std::string DocumentNameFor(const std::string& path);

// ROT13 on ASCII letters; every other byte unchanged. Its own inverse.
std::string Rot13(const std::string& text);

// folder + bare name + Rot13(extension) + ".sec"; a file without extension
// gets ".noext.sec", so that no container ever passes as a document. A file
// whose extension is exactly ".abrkg" would get ".noext.sec" too and come back
// without its extension (as the Windows edition's containers of such files
// do): it gets its whole name + ".noext.sec" instead, which comes back as
// exactly that name.
std::string ContainerPathFor(const std::string& path);

// The plain path a file container decrypts to: the last extension dropped,
// the one before it ROT13-decoded (".noext" means none).
std::string PlainPathFor(const std::string& containerPath);

// Why the plain file name `name` cannot be written (a decryption refuses it),
// or empty ("it is no file's name", "would begin with ..."): "." and ".." are no file's names, and
// a name that begins with "-" would be read as an option by the tools that meet it. `madeUp` tells
// that the name is a free variant this program chose, not the one the container carries: a
// container's own name is the user's file's, and comes back as it was, leading "-" included.
std::string RefusedPlainName(const std::string& name, bool madeUp);

// Leaves `path` alone and answers false when nothing has that name; else puts
// a free variant in its place and answers true: report.pdf becomes
// report-001.pdf (then -002 ... -999), scan007.jpg becomes scan008.jpg, and
// past 999 the stem gets the millisecond tick count. A dangling link or a
// folder counts as taken, so the caller never writes through one.
bool MakeUniquePath(std::string& path);
// The same for a name in `folder`.
bool MakeUniquePath(const platform::Folder& folder, std::string& name);
// The names in `folder` that MakeUniquePath passes over for `name`, in its
// order: `name` itself and the variants taken, up to the first free one.
std::vector<std::string> TakenVariants(const platform::Folder& folder, const std::string& name);

}  // namespace quillbox::containers
