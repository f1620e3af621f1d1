// Segmented record files: reading and writing the bytes of the layout.
#include "driver/record_stream.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zt {

namespace {

// Writes v least significant byte first, whatever the host's byte order: 0x01020304 becomes the
// bytes 04 03 02 01.
void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// On a little-endian host the four bytes already form the value, so one memcpy reads it with no
// alignment requirement. Otherwise the loop assembles the value byte by byte.
std::uint32_t get_u32(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

// An error of 0 gives an empty detail rather than strerror's text for "no error".
std::string system_text(int error) { return error != 0 ? std::strerror(error) : std::string(); }

// Only a lack of space or quota counts as a full disk. Any other errno, including 0, is reported
// as unwritable.
RecordFault write_fault_kind(int error) {
  return (error == ENOSPC || error == EDQUOT) ? RecordFault::kDiskFull : RecordFault::kUnwritable;
}

}  // namespace

// Lays out x, y and z at offsets 0, 4 and 8, the code at 12 and the flag at 16..17, each
// little-endian. The floats are stored as their bit patterns, so signed zeros and NaN payloads
// survive. A flag of 1 gives the bytes 01 00.
PointRecord encode_point_record(float x, float y, float z, std::int32_t code, std::int16_t flag) {
  PointRecord r{};
  put_u32(&r[0], std::bit_cast<std::uint32_t>(x));
  put_u32(&r[4], std::bit_cast<std::uint32_t>(y));
  put_u32(&r[8], std::bit_cast<std::uint32_t>(z));
  put_u32(&r[12], static_cast<std::uint32_t>(code));
  const auto f = static_cast<std::uint16_t>(flag);
  r[16] = static_cast<std::uint8_t>(f);
  r[17] = static_cast<std::uint8_t>(f >> 8);
  return r;
}

// Reads bytes[0..11] only; the caller must supply at least 12 bytes.
void decode_xyz(const std::uint8_t* bytes, float& x, float& y, float& z) {
  x = std::bit_cast<float>(get_u32(bytes));
  y = std::bit_cast<float>(get_u32(bytes + 4));
  z = std::bit_cast<float>(get_u32(bytes + 8));
}

// ---------------------------------------------------------------- reading

RecordReader::~RecordReader() { close(); }

void RecordReader::close() { input_.close(); }

// Stores the fault with the reader's path and the given record number, and returns kFault so that
// callers can return its result directly.
ReadStatus RecordReader::fail(RecordFault f, std::int64_t record, std::string detail) {
  fault_ = {f, path_, record, std::move(detail)};
  return ReadStatus::kFault;
}

// The state is reset before opening, so a failed open leaves no count, end flag or fault from an
// earlier file.
bool RecordReader::open(const std::string& path) {
  close();
  path_ = path;
  records_ = 0;
  ended_ = false;
  fault_ = {};
  switch (input_.open(path.c_str())) {
    case BufferedInput::Open::kOk: break;
    case BufferedInput::Open::kFailed:
      fail(RecordFault::kUnreadable, 0, system_text(input_.error()));
      return false;
    case BufferedInput::Open::kNotRegular:
      fail(RecordFault::kUnreadable, 0, "not a regular file");
      return false;
  }
  // A negative result is either the end of the file or a read error; failed() tells them apart.
  const int first = input_.get();
  if (first < 0) {
    const bool error = input_.failed();
    fail(error ? RecordFault::kUnreadable : RecordFault::kNotRecordFile, 0,
         error ? system_text(input_.error()) : "empty file");
    close();
    return false;
  }
  if (first != kRecordFileMarker) {
    fail(RecordFault::kNotRecordFile, 0, "first byte " + std::to_string(first));
    close();
    return false;
  }
  return true;
}

// Seeks to offset 1, just past the marker byte that open checked. Clearing ended_ lets reads
// resume even after the end marker was reached.
bool RecordReader::rewind() {
  assert(input_.is_open());
  records_ = 0;
  ended_ = false;
  input_.seek(1);
  return true;
}

namespace {

// The exponent bits of a float: all set for infinities and NaNs.
constexpr std::uint32_t kFloatExponent = 0x7f800000u;

}  // namespace

// Scans only the bytes already buffered and never refills the buffer. A record that crosses the
// buffer's end stops the scan and is left for read().
std::size_t RecordReader::read_xyz_in_place(PointXyz* out, std::size_t max) {
  if (ended_) return 0;
  const std::size_t available = input_.buffered();
  const std::uint8_t* bytes = input_.peek(available);
  std::size_t at = 0, taken = 0;
  while (taken < max && at < available) {
    const std::size_t n = bytes[at];
    // One whole segment with agreeing lengths (the end marker and long
    // records have lengths of 129 and above), long enough for x, y, z.
    if (n >= kSegmentContinued || n < kPointXyzBytes || at + n + 2 > available || bytes[at + n + 1] != n) break;
    const std::uint8_t* data = bytes + at + 1;
    const std::uint32_t bx = get_u32(data), by = get_u32(data + 4), bz = get_u32(data + 8);
    // An exponent with all bits set means infinity or NaN, so the record is left for read(). The
    // non-short-circuit | tests all three coordinates.
    if (((bx & kFloatExponent) == kFloatExponent) | ((by & kFloatExponent) == kFloatExponent) |
        ((bz & kFloatExponent) == kFloatExponent)) {
      break;
    }
    out[taken++] = {std::bit_cast<float>(bx), std::bit_cast<float>(by), std::bit_cast<float>(bz)};
    at += n + 2;
  }
  // Only the bytes of accepted records are consumed, so the record that stopped the scan stays at
  // the read position.
  input_.skip(at);
  records_ += static_cast<std::int64_t>(taken);
  return taken;
}

ReadStatus RecordReader::read(std::span<std::uint8_t> head, std::size_t& length) {
  assert(input_.is_open());
  length = 0;
  if (ended_) return ReadStatus::kEnd;
  // The number is fixed before anything is read, so every fault names the record being read.
  const std::int64_t record = records_ + 1;
  // Anything but the end marker, a long record, a record across the
  // buffer's end or a fault is taken in place.
  if (const std::uint8_t* p = read_in_place(length)) {
    // Only as much of the record as head can hold is copied; length still reports the full size.
    if (length > 0) std::memcpy(head.data(), p, std::min(length, head.size()));
    return ReadStatus::kRecord;
  }
  // Reads n bytes, keeping those that still fit in head.
  std::uint8_t scratch[kSegmentBytes];
  // Reads straight into head when the whole segment fits in what is left of it; otherwise reads
  // into scratch and copies only the part that fits. Example: a 10-byte head and a 128-byte first
  // segment: scratch takes all 128 bytes, the first 10 are copied, and length becomes 128.
  auto read_data = [&](std::size_t n) -> bool {
    std::uint8_t* dst = scratch;
    if (length < head.size() && head.size() - length >= n) dst = head.data() + length;
    if (input_.read(dst, n) != n) return false;
    if (dst == scratch && length < head.size()) {
      std::memcpy(head.data() + length, scratch, head.size() - length);
    }
    length += n;
    return true;
  };
  auto cut_short = [&] {
    if (input_.failed()) return fail(RecordFault::kUnreadable, record, system_text(input_.error()));
    return fail(RecordFault::kDamaged, record, "file ends inside a record");
  };

  bool first_segment = true;
  for (;;) {
    const int lead = input_.get();
    if (lead < 0) {
      if (input_.failed()) return fail(RecordFault::kUnreadable, record, system_text(input_.error()));
      return fail(RecordFault::kDamaged, record,
                  first_segment ? "file ends without its end marker" : "file ends inside a record");
    }
    // A length above 129 is valid only at the start of a record, and there only as the end marker.
    if (lead > kSegmentContinued) {
      if (!first_segment) return fail(RecordFault::kDamaged, record, "end marker inside a record");
      // Only the end marker, as the file's last byte, ends the file: any other
      // length byte, or bytes after the marker, mean records would be lost.
      if (lead != kRecordEndMarker) {
        return fail(RecordFault::kDamaged, record, "length byte " + std::to_string(lead) + " where a record starts");
      }
      // A second byte after the marker is damage. A negative result may still be a read error,
      // which the next line checks.
      if (input_.get() >= 0) return fail(RecordFault::kDamaged, record, "end marker before the end of the file");
      if (input_.failed()) return fail(RecordFault::kUnreadable, record, system_text(input_.error()));
      ended_ = true;
      return ReadStatus::kEnd;
    }
    first_segment = false;
    // Example: lead 129 reads 128 bytes and another segment follows; lead 5 reads 5 bytes and ends
    // the record.
    const std::size_t n = lead == kSegmentContinued ? kSegmentBytes : static_cast<std::size_t>(lead);
    if (!read_data(n)) return cut_short();
    const int trail = input_.get();
    if (trail < 0) return cut_short();
    if (trail != lead) {
      return fail(RecordFault::kDamaged, record,
                  "segment lengths " + std::to_string(lead) + " and " + std::to_string(trail) + " disagree");
    }
    if (lead != kSegmentContinued) break;
  }
  // records_ advances only on success, so after a fault next_record() still names the failing
  // record.
  records_ = record;
  return ReadStatus::kRecord;
}

// ---------------------------------------------------------------- writing

RecordWriter::~RecordWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

// Closes the stream so that is_open() is false after any fault. The file itself is left in place;
// only abandon() removes it.
bool RecordWriter::fail(std::int64_t record, int error) {
  fault_ = {write_fault_kind(error), path_, record, system_text(error)};
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  return false;
}

bool RecordWriter::create(const std::string& path) {
  if (file_ != nullptr) std::fclose(file_);
  path_ = path;
  records_ = 0;
  fault_ = {};
  // errno is cleared first, so a failing call that does not set it yields 0, which is reported as
  // unwritable with an empty detail.
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return fail(0, errno);
  struct stat st {};
  // regular_ decides whether abandon() may remove the path.
  regular_ = ::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
  incomplete_ = true;
  if (std::fputc(kRecordFileMarker, file_) == EOF) return fail(0, errno);
  return true;
}

// Splits the data into segments of 128 bytes. Example: 300 bytes are written as 129(128),
// 129(128), 44(44). Exactly 128 bytes form one segment of length 128. Empty data still writes one
// segment, 0 0, because of the do-while.
bool RecordWriter::write(std::span<const std::uint8_t> data) {
  assert(file_ != nullptr);
  const std::int64_t record = records_ + 1;
  std::size_t done = 0;
  do {
    const std::size_t rest = data.size() - done;
    const std::size_t n = rest > kSegmentBytes ? kSegmentBytes : rest;
    const auto mark = static_cast<std::uint8_t>(rest > kSegmentBytes ? kSegmentContinued : n);
    errno = 0;
    if (std::fputc(mark, file_) == EOF) return fail(record, errno);
    if (n > 0 && std::fwrite(data.data() + done, 1, n, file_) != n) return fail(record, errno);
    if (std::fputc(mark, file_) == EOF) return fail(record, errno);
    done += n;
  } while (done < data.size());
  // The record is counted only after all of its segments are written.
  records_ = record;
  return true;
}

bool RecordWriter::close() {
  // If the file is already closed or has failed, the result tells only whether no fault is
  // recorded.
  if (file_ == nullptr) return fault_.fault == RecordFault::kNone;
  errno = 0;
  if (std::fputc(kRecordEndMarker, file_) == EOF) return fail(records_, errno);
  // Flushing separately reports buffered write errors before fclose.
  if (std::fflush(file_) != 0) return fail(records_, errno);
  std::FILE* f = file_;
  // file_ is cleared before fclose, because the stream cannot be used after fclose whatever it
  // returns.
  file_ = nullptr;
  if (std::fclose(f) != 0) {
    fault_ = {write_fault_kind(errno), path_, records_, system_text(errno)};
    return false;
  }
  incomplete_ = false;
  return true;
}

// Removes only a regular file that is still incomplete; after a successful close() nothing is
// deleted.
void RecordWriter::abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (incomplete_ && regular_) std::remove(path_.c_str());
  incomplete_ = false;
}

}  // namespace zt
