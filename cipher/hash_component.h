// The base of the hash components, and the class descriptor through which a
// hash class is handed to TCipher::KeyFromText.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/error.h"

namespace quillbox::cipher {

// Failures of the hash components; carries only its message.
class EHashComponent : public Error {
 public:
  using Error::Error;
};

inline constexpr const char* kHashNotInitialized = "Hash not initialized";

class THashClass;

class THashComponent {
 public:
  THashComponent() = default;  // not started
  virtual ~THashComponent() = default;
  THashComponent(const THashComponent&) = delete;
  THashComponent& operator=(const THashComponent&) = delete;

  // Class-level identity; HashSize is in bits. The Get* accessors answer for
  // the object's dynamic class.
  static std::int32_t Id() { return -1; }
  static std::string Algorithm() { return {}; }
  static std::int32_t HashSize() { return -1; }
  static bool KnownAnswerTest() { return false; }
  virtual std::int32_t GetId() const { return Id(); }
  virtual std::string GetAlgorithm() const { return Algorithm(); }
  virtual std::int32_t GetHashSize() const { return HashSize(); }

  // Descriptor of this class (HashSize -1; its instances do nothing).
  static const THashClass& Class();

  // Starts a message, discarding anything added before.
  virtual void StartHash() {}
  // Feeds `size` bytes. Raises EHashComponent "Hash not initialized" unless
  // started.
  virtual void AddBuffer(const void* buffer, std::uint32_t size);
  // Writes HashSize / 8 bytes to `digest` and wipes the state, so the hash must
  // be started again. Raises "Hash not initialized" unless started.
  virtual void FinishHash(void* digest);
  // Zeroes all state and message bytes; not started afterwards.
  virtual void WipeState() {}

  // The text's bytes as stored, without terminator or conversion.
  void AddText(const std::string& text);

  bool Initialized() const { return initialized_; }

 protected:
  bool initialized_ = false;
};

// A hash class passed by class rather than by instance: its digest size is
// known before any instance exists, and it makes fresh instances.
class THashClass {
 public:
  using Factory = std::unique_ptr<THashComponent> (*)();

  constexpr THashClass(std::int32_t hashSize, Factory factory)
      : hashSize_(hashSize), factory_(factory) {}

  std::int32_t HashSize() const { return hashSize_; }
  std::unique_ptr<THashComponent> Create() const { return factory_(); }

 private:
  std::int32_t hashSize_;
  Factory factory_;
};

}  // namespace quillbox::cipher
