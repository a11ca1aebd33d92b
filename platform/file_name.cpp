/*
 * Splits and joins paths purely as text, without asking the file system. The cut after the last
 * slash comes first and the extension is sought only in what follows, so "a.d/b" has no extension.
 */
#include "platform/file_name.h"

namespace quillbox::platform {
namespace {

std::string::size_type NameStart(const std::string& path) {
  const auto separator = path.rfind('/');
  return separator == std::string::npos ? 0 : separator + 1;
}

// Offset of the extension's dot inside the file name, or npos.
std::string::size_type ExtensionStart(const std::string& name) {
  const auto dot = name.rfind('.');
  // ".profile" has no extension, while "a.tar.gz" gives offset 5 and so ".gz".
  if (dot == std::string::npos || dot == 0) return std::string::npos;
  return dot;
}

}  // namespace

std::string FolderPart(const std::string& path) {
  return path.substr(0, NameStart(path));
}

std::string FileNameOf(const std::string& path) {
  return path.substr(NameStart(path));
}

std::string ExtensionOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  const auto dot = ExtensionStart(name);
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string BareNameOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  // With no extension the count is npos, which makes substr take the whole name.
  return name.substr(0, ExtensionStart(name));
}

std::string WithoutExtension(const std::string& path) {
  return FolderPart(path) + BareNameOf(path);
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  // An empty folder must not gain a slash, or "x" would become the absolute path "/x".
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string LowerAscii(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace quillbox::platform
