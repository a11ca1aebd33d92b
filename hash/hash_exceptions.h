// The failures of the hash and key-derivation library. Every failure raises
// exactly one of the descendants of EHashException, each with one fixed text.
#pragma once

#include <string>

#include "platform/error.h"

namespace quillbox::hash {

// Common base; never raised by itself.
class EHashException : public Error {
 public:
  using Error::Error;
};

// An argument outside its allowed range.
class EArgumentHashException : public EHashException {
 public:
  using EHashException::EHashException;
};

// A required object argument that is null.
class EArgumentNilHashException : public EHashException {
 public:
  using EHashException::EHashException;
};

// A position or length beyond the data.
class EIndexOutOfRangeHashException : public EHashException {
 public:
  using EHashException::EHashException;
};

// An operation that does not fit the value's size.
class EInvalidOperationHashException : public EHashException {
 public:
  using EHashException::EHashException;
};

// An operation a class does not provide.
class ENotImplementedHashException : public EHashException {
 public:
  using EHashException::EHashException;
};

}  // namespace quillbox::hash
