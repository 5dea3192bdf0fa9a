// Figures between the processes of one run (a day to its cabinet, a cabinet to
// the parent): raw bytes through a pipe, framed as [kind 1 byte][length 4
// bytes][payload]. Both ends are the same binary, so plain structures go as
// they lie in memory.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace sim::wire {

class Writer {
 public:
  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void PutString(const std::string& s) {
    Put(uint32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void PutStrings(const std::vector<std::string>& v) {
    Put(uint32_t(v.size()));
    for (const std::string& s : v) PutString(s);
  }
  std::vector<uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : b_(bytes) {}
  template <typename T>
  bool Get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (b_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&value, b_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool GetString(std::string& s) {
    uint32_t n = 0;
    if (!Get(n) || b_.size() - at_ < n) return false;
    s.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool GetStrings(std::vector<std::string>& v) {
    uint32_t n = 0;
    if (!Get(n)) return false;
    v.resize(n);
    for (std::string& s : v)
      if (!GetString(s)) return false;
    return true;
  }

 private:
  const std::vector<uint8_t>& b_;
  std::size_t at_ = 0;
};

inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

inline bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

inline bool SendFrame(int fd, uint8_t kind, const std::vector<uint8_t>& payload) {
  uint8_t head[5] = {kind, 0, 0, 0, 0};
  const uint32_t n = uint32_t(payload.size());
  std::memcpy(head + 1, &n, 4);
  return WriteAll(fd, head, 5) && WriteAll(fd, payload.data(), payload.size());
}

// False at the end of the stream or on a broken frame.
inline bool ReceiveFrame(int fd, uint8_t& kind, std::vector<uint8_t>& payload) {
  uint8_t head[5];
  if (!ReadAll(fd, head, 5)) return false;
  kind = head[0];
  uint32_t n = 0;
  std::memcpy(&n, head + 1, 4);
  payload.resize(n);
  return ReadAll(fd, payload.data(), n);
}

}  // namespace sim::wire
