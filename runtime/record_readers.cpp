// Binary record file readers: file ownership, the segmented record read and
// the fixed-size point records.
#include "runtime/record_readers.hpp"

#include "runtime/buffered_input.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstring>

namespace zt {

namespace {

// openSequential refuses a file whose first byte differs; the second byte is the leading length of
// the first record.
constexpr std::uint8_t kFileMarker = 75;        // "K"
constexpr int kLastSegmentMax = 128;            // data bytes of one segment
// Each segment is a leading length byte, the data and a trailing length byte; 129 stands for 128
// data bytes with another segment to follow, so a 300-byte record is framed as lengths 129, 129,
// 44.
constexpr int kContinuedSegment = 129;          // 128 bytes, the record goes on
// seekRecord puts this in pending_ when no leading length can be read, so the next read returns 0
// as at the end of the file.
constexpr std::uint8_t kEndMarker = 130;        // a leading length above 129 ends the file
// openPoints takes the first record as this header only when its length is exactly 8.
constexpr std::int64_t kHeaderRecordSize = 8;   // float + int32
// vsnprintf cuts longer messages to this many characters.
constexpr int kMessageCapacity = 1024;
// Point record widths: x y z, then code, then flag.
constexpr std::int64_t kPointXyz = 12;
constexpr std::int64_t kPointWithCode = 16;
// Code sits at bytes 12 to 15 and the int16 flag at 16 and 17.
constexpr std::int64_t kPointWithFlag = 18;

// Assembled byte by byte, so the result is little-endian whatever the host's byte order.
std::uint32_t le32(const unsigned char* b) {
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}
float le_float(const unsigned char* b) { return std::bit_cast<float>(le32(b)); }
std::int32_t le_int32(const unsigned char* b) { return static_cast<std::int32_t>(le32(b)); }
std::int16_t le_int16(const unsigned char* b) {
  // The sign comes from the uint16 to int16 conversion: bytes FF FF give -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | b[1] << 8));
}

}  // namespace

// ---------------------------------------------------------------------------
// VCZi4UnformattedFileReader

struct VCZi4UnformattedFileReader::FileState {
  // Every read goes through one large buffer: the per-segment reads, the
  // position asked for each message and the jumps of seekToPoint cost no
  // system call of their own.
  BufferedInput input;
  std::int64_t fileSize = 0;
  // Counts the header record too; readPoint subtracts it to number the points.
  std::int64_t recordsRead = 0;
  // Kept for the callers that choose it; with the reader's own buffer there
  // is no stream lock to skip.
  bool unlockedReads = false;
  // Null drops every message() without formatting it.
  ReaderMessageHandler handler = nullptr;
  void* handlerContext = nullptr;
};

VCZi4UnformattedFileReader::VCZi4UnformattedFileReader(bool unlockedReads)
    : state_(std::make_unique<FileState>()) {
  state_->unlockedReads = unlockedReads;
}

VCZi4UnformattedFileReader::~VCZi4UnformattedFileReader() { close(); }

void VCZi4UnformattedFileReader::setMessageHandler(ReaderMessageHandler handler, void* context) {
  state_->handler = handler;
  state_->handlerContext = context;
}

// Returns -1 for a null or empty path, -2 when stat fails, -3 when BufferedInput refuses or fails
// to open; the earlier file is closed in every case.
int VCZi4UnformattedFileReader::open(const char* path) {
  close();
  if (!path || !*path) return -1;
  struct stat info {};
  if (::stat(path, &info) != 0) return -2;
  // Only a regular file opens: a FIFO would block, a device never end.
  if (state_->input.open(path) != BufferedInput::Open::kOk) return -3;
  state_->fileSize = state_->input.size();
  state_->recordsRead = 0;
  return 0;
}

int VCZi4UnformattedFileReader::close() { return state_->input.close(); }

// 0 only when all n bytes were copied; -1 on a short read (end of file or error), -2 with no file
// open.
int VCZi4UnformattedFileReader::readBytes(void* buffer, std::size_t n) {
  if (!state_->input.is_open()) return -2;
  return state_->input.read(buffer, n) == n ? 0 : -1;
}

const unsigned char* VCZi4UnformattedFileReader::peekBytes(std::size_t n) const {
  return state_->input.peek(n);
}

// Only valid after peekBytes granted at least n bytes.
void VCZi4UnformattedFileReader::skipBytes(std::size_t n) { state_->input.skip(n); }

std::size_t VCZi4UnformattedFileReader::bufferedBytes() const { return state_->input.buffered(); }

// For the in-place reads, which bypass nextRecord and its count.
void VCZi4UnformattedFileReader::countRecord() { ++state_->recordsRead; }
void VCZi4UnformattedFileReader::countRecords(std::int64_t n) { state_->recordsRead += n; }

std::int64_t VCZi4UnformattedFileReader::nextRecord(void* buffer, std::int64_t capacity) {
  const std::int64_t r = readNextRecord(buffer, capacity);
  // Counts only records that gave bytes: 0 (end marker or an empty record) and -1 (read error)
  // leave the count.
  if (r != 0 && r != -1) ++state_->recordsRead;
  return r;
}

// No scan is made, so the caller supplies how many records lie before offset.
int VCZi4UnformattedFileReader::seek(std::int64_t offset, std::int64_t recordsRead) {
  if (!state_->input.seek(offset)) return -1;
  state_->recordsRead = recordsRead;
  return 0;
}

std::int64_t VCZi4UnformattedFileReader::fileSize() const { return state_->fileSize; }
std::int64_t VCZi4UnformattedFileReader::recordsRead() const { return state_->recordsRead; }
std::int64_t VCZi4UnformattedFileReader::tell() const {
  return state_->input.is_open() ? state_->input.tell() : -1;
}
bool VCZi4UnformattedFileReader::isOpen() const { return state_->input.is_open(); }

// Messages go to the handler on a stack buffer, so the handler must copy the text to keep it.
void VCZi4UnformattedFileReader::message(const char* format, ...) {
  if (!state_->handler) return;
  char text[kMessageCapacity + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  state_->handler(state_->handlerContext, text);
}

// ---------------------------------------------------------------------------
// CZi4UnformattedSequentialFileReader

CZi4UnformattedSequentialFileReader::CZi4UnformattedSequentialFileReader(bool unlockedReads)
    : VCZi4UnformattedFileReader(unlockedReads) {}

CZi4UnformattedSequentialFileReader::~CZi4UnformattedSequentialFileReader() = default;

// Returns -4 for a file shorter than two bytes and -5 for a wrong marker, closing the file in both
// cases; pending_ then holds the next leading length, which each read consumes and refreshes.
int CZi4UnformattedSequentialFileReader::openSequential(const char* path) {
  const int r = open(path);
  if (r != 0) return r;
  unsigned char start[2];
  if (readBytes(start, sizeof start) != 0) {
    close();
    return -4;
  }
  if (start[0] != kFileMarker) {
    close();
    return -5;
  }
  pending_ = start[1];
  return 0;
}

std::int64_t CZi4UnformattedSequentialFileReader::readNextRecord(void* buffer,
                                                                 std::int64_t capacity) {
  // Above 129 only the end marker was read: nothing is consumed and 0 returned.
  if (pending_ > kContinuedSegment) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  // With no buffer or a negative capacity the record is still consumed and its length returned, so
  // a record can be skipped or measured.
  std::int64_t remaining = buffer ? std::max<std::int64_t>(capacity, 0) : 0;
  // A record of one segment whose bytes are buffered and whose lengths agree
  // is taken in place; anything else goes the general way below.
  int inPlace = 0;
  if (const unsigned char* data = takeSegmentInPlace(inPlace)) {
    const std::int64_t copied = std::min<std::int64_t>(inPlace, remaining);
    if (copied > 0) std::memcpy(out, data, static_cast<std::size_t>(copied));
    // The full length is returned even when capacity was smaller, so callers compare it with what
    // they asked.
    return inPlace;
  }
  std::int64_t total = 0;
  // Data, trailing length and the next segment's leading length in one read.
  unsigned char segment[kLastSegmentMax + 2];
  int length = 0;
  do {
    length = pending_;
    // A leading 129 yields 128 data bytes, as does any larger length met inside a record.
    const int n = std::min(length, kLastSegmentMax);
    total += n;
    const std::int64_t position = tell();
    if (readBytes(segment, static_cast<std::size_t>(n) + 2) != 0) {
      message("readNextRecord internal error : cannot read %d bytes from position %lld\n", n + 1,
              static_cast<long long>(position));
      return -1;
    }
    // A mismatch is only reported; the loop goes on with the next leading length.
    if (segment[n] != length) {
      message("readNextRecord internal error : size mismatch %d != %d @ %lld %lld %d\n", length,
              segment[n], static_cast<long long>(tell()), static_cast<long long>(recordsRead()), n);
    }
    pending_ = segment[n + 1];
    // Bytes past capacity are read and dropped, so the position stays at a segment boundary.
    const std::int64_t copied = std::min<std::int64_t>(n, remaining);
    if (copied > 0) {
      std::memcpy(out, segment, static_cast<std::size_t>(copied));
      out += copied;
      remaining -= copied;
    }
  } while (length >= kContinuedSegment);
  return total;
}

// Gives null and leaves position and pending_ alone unless the next record is one segment, fully
// buffered and its trailing length agrees; an empty record is granted with length 0.
const unsigned char* CZi4UnformattedSequentialFileReader::takeSegmentInPlace(int& length) {
  if (pending_ >= kContinuedSegment) return nullptr;
  const int n = pending_;
  const unsigned char* segment = peekBytes(static_cast<std::size_t>(n) + 2);
  if (!segment || segment[n] != n) return nullptr;
  pending_ = segment[n + 1];
  skipBytes(static_cast<std::size_t>(n) + 2);
  length = n;
  return segment;
}

const unsigned char* CZi4UnformattedSequentialFileReader::takeRecordInPlace(int& length) {
  const unsigned char* segment = takeSegmentInPlace(length);
  // An empty record goes uncounted, as nextRecord leaves a return of 0 uncounted.
  if (segment && length != 0) countRecord();  // as nextRecord counts
  return segment;
}

// Grants consecutive records of one length straight from the buffer; record i's data starts at run
// plus i times (length + 2), the two extra bytes being its trailing length and the next leading
// length.
const unsigned char* CZi4UnformattedSequentialFileReader::takeRunInPlace(int length, std::int64_t max,
                                                                      std::int64_t& count) {
  count = 0;
  if (length <= 0 || length >= kContinuedSegment || pending_ != length || max <= 0) return nullptr;
  const std::size_t stride = static_cast<std::size_t>(length) + 2;
  // E.g. length 16 gives stride 18, and 100 buffered bytes hold 5 whole records.
  const std::int64_t whole = static_cast<std::int64_t>(bufferedBytes() / stride);
  const std::int64_t k = std::min(max, whole);
  if (k <= 0) return nullptr;
  const unsigned char* run = peekBytes(static_cast<std::size_t>(k) * stride);
  if (!run) return nullptr;
  // A record whose trailing length disagrees is left to the reads that
  // report it; one whose successor has another length ends the run.
  std::int64_t taken = 0;
  while (taken < k) {
    const unsigned char* record = run + static_cast<std::size_t>(taken) * stride;
    // Left untaken so readNextRecord reaches it and reports the mismatch.
    if (record[length] != length) break;
    ++taken;
    // This record is kept, but its successor has another length and must be read otherwise.
    if (record[length + 1] != length) break;
  }
  if (taken == 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(taken) * stride;
  // The run's last byte is the leading length of the record after it.
  pending_ = run[bytes - 1];
  skipBytes(bytes);
  countRecords(taken);
  count = taken;
  return run;
}

// offset must point at a leading length byte, which is read into pending_.
int CZi4UnformattedSequentialFileReader::seekRecord(std::int64_t offset, std::int64_t recordsRead) {
  const int r = seek(offset, recordsRead);
  if (r != 0) return r;
  unsigned char length = kEndMarker;
  if (readBytes(&length, 1) != 0) length = kEndMarker;
  pending_ = length;
  return 0;
}

// ---------------------------------------------------------------------------
// CKvlBinaryResFileReader

CKvlBinaryResFileReader::CKvlBinaryResFileReader(bool unlockedReads)
    : CZi4UnformattedSequentialFileReader(unlockedReads) {}

CKvlBinaryResFileReader::~CKvlBinaryResFileReader() = default;

int CKvlBinaryResFileReader::openPoints(const char* path) {
  headerSize_ = recordSize_ = recordCount_ = 0;
  headerValue_ = 0.0f;
  // -1 stays when the file has no header record.
  headerCount_ = -1;
  const int r = openSequential(path);
  if (r != 0) return r;
  if (pendingLength() == kHeaderRecordSize) {
    unsigned char header[kHeaderRecordSize];
    if (nextRecord(header, sizeof header) != kHeaderRecordSize) {
      close();
      return -6;
    }
    headerSize_ = kHeaderRecordSize;
    headerValue_ = le_float(header);
    headerCount_ = le_int32(header + 4);
  }
  // Every point record is taken to have the first one's length, for counting and for seeking.
  recordSize_ = pendingLength();
  // "K", [header], N x (L + data + L), end marker.
  const std::int64_t framing = headerSize_ ? headerSize_ + 4 : 2;
  // E.g. no header, 16-byte records, 182 bytes: (182 - 2) / 18 = 10 points.
  recordCount_ = std::max<std::int64_t>(0, (fileSize() - framing) / (recordSize_ + 2));
  return 0;
}

int CKvlBinaryResFileReader::seekToPoint(std::int64_t n) {
  // Below 1 clamps to the first point; past the count returns -1 without moving.
  if (n < 1) n = 1;
  if (n > recordCount_) return -1;
  // The first point's leading length follows "K" at 1, or the header at 11; point 3 of 16-byte
  // records without header is at 18 * 2 + 1 = 37.
  const std::int64_t offset = (recordSize_ + 2) * (n - 1) + (headerSize_ ? headerSize_ + 3 : 1);
  return seekRecord(offset, n - 1 + (headerSize_ ? 1 : 0));
}

// Returns the 1-based number of the point read, 0 at the end marker, -1 for a short, empty or
// unreadable record.
std::int64_t CKvlBinaryResFileReader::readPoint(float& x, float& y, float& z, std::int32_t* code,
                                                std::int16_t* flag) {
  // A flag needs 18 bytes, a code 16, else 12.
  const std::int64_t asked = flag ? kPointWithFlag : code ? kPointWithCode : kPointXyz;
  int length = 0;
  if (const unsigned char* in = takeRecordInPlace(length)) {
    // The short record is already consumed and counted.
    if (length < asked) return -1;
    x = le_float(in);
    y = le_float(in + 4);
    z = le_float(in + 8);
    if (code) *code = le_int32(in + 12);
    if (flag) *flag = le_int16(in + 16);
    return recordsRead() - (headerSize_ ? 1 : 0);
  }
  unsigned char record[kPointWithFlag] = {};
  // Only the end marker ends the records: a damaged file or an empty record
  // in their midst is an error, never a quiet end of the file.
  const bool atEnd = pendingLength() > kContinuedSegment;
  const std::int64_t r = nextRecord(record, asked);
  if (r == 0 && atEnd) return 0;
  if (r < asked) return -1;
  x = le_float(record);
  y = le_float(record + 4);
  z = le_float(record + 8);
  if (code && asked >= kPointWithCode) *code = le_int32(record + 12);
  if (flag) *flag = le_int16(record + 16);
  return recordsRead() - (headerSize_ ? 1 : 0);
}

// Returns the points written, 0 at the end, -1 on an error; out needs room for max points.
std::int64_t CKvlBinaryResFileReader::readPoints(PointValues* out, std::int64_t max, bool withFlag) {
  const std::int64_t asked = withFlag ? kPointWithFlag : kPointXyz;
  std::int64_t count = 0;
  const unsigned char* run =
      recordSize_ >= asked ? takeRunInPlace(static_cast<int>(recordSize_), max, count) : nullptr;
  if (!run) {
    PointValues& p = out[0];
    const std::int64_t r = readPoint(p.x, p.y, p.z, nullptr, withFlag ? &p.flag : nullptr);
    // readPoint's point number counts as one point; 0 and -1 pass through.
    return r > 0 ? 1 : r;
  }
  // The stride takeRunInPlace used, as it was given recordSize_.
  const std::size_t stride = static_cast<std::size_t>(recordSize_) + 2;
  for (std::int64_t i = 0; i < count; ++i, run += stride) {
    PointValues& p = out[i];
    p.x = le_float(run);
    p.y = le_float(run + 4);
    p.z = le_float(run + 8);
    if (withFlag) p.flag = le_int16(run + 16);
  }
  return count;
}

}  // namespace zt
