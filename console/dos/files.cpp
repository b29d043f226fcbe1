// File channels 1-255. Binary channels hold the whole file in memory from the moment they are
// opened, so reads are plain memory access (the picture decoder reads byte by byte). Input
// channels read ahead a piece at a time as lines and numbers are taken, so a long text costs
// no more memory than the piece; a reader that keeps a whole large text may have the rest of it
// mapped from the host's cache instead (mapRestOfText). Output channels write each line through
// at once, so that a full or write-protected disk is reported by the write that meets it. Only
// regular files are read: a folder, a device or a pipe is "Path/File access error", as DOS
// answers for what is not a file, and no open waits for a pipe's other end.
#include "console/dos/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/hosterror.h"
#include "console/dos/numbers.h"
#include "console/error.h"
#include "console/machine_part.h"

namespace zavo {

namespace fs = std::filesystem;

[[noreturn]] void raiseHostError(int error) {
  switch (error) {
    case ENOENT:
      raiseError(kFileNotFound);
    case ENOTDIR:
      raiseError(kPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      raiseError(kPermissionDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      raiseError(kDiskFull);
    case EISDIR:
    case ELOOP:
      raiseError(kPathFileAccessError);
    case ENAMETOOLONG:
      raiseError(kBadFileName);
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      raiseError(kOutOfMemory);
    default:
      raiseError(kDeviceIoError);
  }
}

namespace {

constexpr int kChannels = 255;
constexpr char kEndOfText = 0x1A;  // Ctrl-Z: DOS editors end text files with it

constexpr size_t kReadAhead = 65536;

struct Channel {
  FileMode mode = FileMode::input;
  std::string data;  // binary: the file's bytes; input: what was read ahead and not yet taken
  size_t position = 0;
  int descriptor = -1;  // output; input while the file has more to read
  FileStamp stamp;      // input and binary: the open file, to tell when it is opened again
  int64_t length = 0;   // input and binary: the file's size when it was opened
  int64_t unread = 0;   // input: bytes of that size not read yet
};

// Closed, not dropped: an output channel's descriptor and a mapped text's guard go with it. At
// power-off nobody hears a close's error; every channel is closed all the same.
void closeChannelsAtReset() {
  try {
    closeAllFiles();
  } catch (const RuntimeError&) {
  }
}

using ChannelTable = std::array<std::unique_ptr<Channel>, kChannels + 1>;
MachinePart<ChannelTable> ChannelsPart{"file channels", MachineLayer::dos, closeChannelsAtReset};
ChannelTable& Channels = ChannelsPart.value;

Channel& channelFor(int channel) {
  if (channel < 1 || channel > kChannels || !Channels[size_t(channel)])
    raiseError(kBadFileNameOrNumber);
  return *Channels[size_t(channel)];
}

Channel& channelIn(int channel, FileMode mode) {
  Channel& c = channelFor(channel);
  if (c.mode != mode) raiseError(kBadFileMode);
  return c;
}

int64_t nanoseconds(const timespec& t) {
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// The file times and the clock they are compared with are the host's civil clock.
FileStamp stampOf(const struct stat& info) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {uint64_t(info.st_dev),     uint64_t(info.st_ino),     int64_t(info.st_size),
          nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), nanoseconds(now)};
}

// Refuses what is not a regular file on a descriptor opened with O_NONBLOCK (which keeps the
// open itself from waiting for the other end of a pipe), and notes which file it is. The check
// is made on the descriptor, so nothing can be swapped in between.
int checkRegularFile(Channel& c, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    raiseError(kPathFileAccessError);
  }
  // O_NONBLOCK stays: reads of a regular file never wait, with it or without.
  c.stamp = stampOf(info);
  c.length = info.st_size;
  c.unread = info.st_size;
  return fd;
}

// Reads from the descriptor into `to` (appending), retrying an interrupted read.
ssize_t readSome(int fd, std::string& to, size_t want) {
  const size_t had = to.size();
  to.resize(had + want);
  ssize_t got;
  do {
    got = ::read(fd, to.data() + had, want);
  } while (got < 0 && errno == EINTR);
  to.resize(had + (got > 0 ? size_t(got) : 0));
  return got;
}

void stopReading(Channel& c) {
  if (c.descriptor >= 0) ::close(c.descriptor);
  c.descriptor = -1;
}

// The host copies a read at half its speed or less on some machines when the place it writes
// lies 1 to 31 bytes past where the bytes sit in their page (its loads then wait on its own
// stores): a small picture's read 1.5 us so, 0.9 us otherwise. So what is still to be taken
// moves to the front of the room but for the few bytes that put the read after it where the
// file's next byte sits, on a 64-byte boundary alike.
void keepBeforeAlignedRead(Channel& c, size_t want) {
  constexpr size_t kBoundary = 64;
  const size_t kept = c.data.size() - c.position;
  c.data.reserve(kBoundary + kept + want);  // the room moves only here
  const uint64_t readSoFar = uint64_t(c.length - c.unread);
  const uint64_t keptEnd = reinterpret_cast<uintptr_t>(c.data.data()) + kept;
  const size_t lead = size_t((readSoFar - keptEnd) % kBoundary);
  if (lead > c.position) c.data.resize(lead + kept);  // what the move writes is the string's
  std::memmove(c.data.data() + lead, c.data.data() + c.position, kept);
  c.data.resize(lead + kept);
  c.position = lead;
}

// Input and binary channels: the next piece of the file after what is still to be taken; false
// when the file has nothing more. So a script or a picture is read as it is used, and a large
// file costs no more memory than a piece of it. In text, a Ctrl-Z ends the file there, as DOS
// editors meant it.
bool readAhead(Channel& c) {
  if (c.mode == FileMode::output || c.descriptor < 0) return false;
  // Asking one byte more than the file still holds lets a short read tell its end, saving the
  // read that would confirm it; a file that grew is read on.
  const size_t want =
      c.unread > 0 && size_t(c.unread) < kReadAhead ? size_t(c.unread) + 1 : kReadAhead;
  keepBeforeAlignedRead(c, want);
  const size_t had = c.data.size();
  ssize_t got = readSome(c.descriptor, c.data, want);
  if (got < 0) {
    int error = errno;
    stopReading(c);
    raiseHostError(error);
  }
  c.unread -= got;
  if (size_t end = c.mode == FileMode::input ? c.data.find(kEndOfText, had) : std::string::npos;
      end != std::string::npos) {
    c.data.resize(end);
    stopReading(c);
  } else if (got == 0 || (size_t(got) < want && c.unread <= 0)) {
    stopReading(c);
  }
  return c.position < c.data.size();
}

// The byte at the read position of an input channel, reading ahead as needed; -1 at the end.
int peekByte(Channel& c) {
  if (c.position >= c.data.size() && !readAhead(c)) return -1;
  return static_cast<unsigned char>(c.data[c.position]);
}

void writeAll(Channel& c, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(c.descriptor, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) raiseHostError(done < 0 ? errno : ENOSPC);
    bytes.remove_prefix(size_t(done));
  }
}

// Whether the channel holds `file` open. An output channel asks its descriptor, so that
// opening one costs no fstat: the colour file is rewritten at every window drawing.
bool holds(const Channel& c, const struct stat& file) {
  if (c.mode != FileMode::output)
    return c.stamp.device == uint64_t(file.st_dev) && c.stamp.inode == uint64_t(file.st_ino);
  struct stat held {};
  return ::fstat(c.descriptor, &held) == 0 && held.st_dev == file.st_dev &&
         held.st_ino == file.st_ino;
}

// Whether a channel holds the file at `path` open. A file open on a channel may be read on
// another, but not emptied for output or deleted, as the old BASICs refused too: so a script
// cannot destroy itself while it runs. With no channel open there is nothing to stat for.
bool isOpen(int folder, const std::string& name) {
  bool anyOpen = false;
  for (const auto& c : Channels) anyOpen = anyOpen || c;
  if (!anyOpen) return false;
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, 0) != 0) return false;
  for (const auto& c : Channels)
    if (c && holds(*c, info)) return true;
  return false;
}

bool isBlank(int c) {
  return c == ' ' || c == '\t';
}
bool isLineEnd(int c) {
  return c == '\r' || c == '\n';
}

// The scan below takes the first byte in memory as a word's lowest.
static_assert(std::endian::native == std::endian::little);

// Bytes of a word that are zero: the lowest one found is the word's lowest zero byte (bytes
// above it may be flagged wrongly, never below).
constexpr uint64_t zeroBytes(uint64_t word) {
  return (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
}

// The first CR or LF from the position on in what was read ahead, or the size of that when
// there is none. Both are looked for in one pass, eight bytes at a time, so a line costs what
// its bytes cost.
size_t nextLineEnd(const Channel& c) {
  const char* data = c.data.data();
  const size_t size = c.data.size();
  size_t at = c.position;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    const uint64_t ends =
        zeroBytes(word ^ 0x0d0d0d0d0d0d0d0du) | zeroBytes(word ^ 0x0a0a0a0a0a0a0a0au);
    if (ends) return at + size_t(std::countr_zero(ends)) / 8;
  }
  while (at < size && !isLineEnd(static_cast<unsigned char>(data[at]))) ++at;
  return at;
}

// Where the number field at the position ends in what was read ahead (a blank, a line end, a
// comma), or the size of that when it goes on: one look in a table a byte.
size_t fieldEnd(const Channel& c) {
  static constexpr auto kEnds = [] {
    std::array<bool, 256> ends{};
    for (unsigned char end : {' ', '\t', '\r', '\n', ','}) ends[end] = true;
    return ends;
  }();
  const auto* data = reinterpret_cast<const unsigned char*>(c.data.data());
  size_t at = c.position;
  while (at < c.data.size() && !kEnds[data[at]]) ++at;
  return at;
}

// Past a line end at the position: CR LF, LF or a lone CR.
void skipLineEnd(Channel& c) {
  if (peekByte(c) == '\r') ++c.position;
  if (peekByte(c) == '\n') ++c.position;
}

}  // namespace

namespace {

// An input or binary channel on the file open on fd, read ahead as it is used.
void openRead(int fd, FileMode mode, int channel) {
  auto c = std::make_unique<Channel>();
  c->mode = mode;
  c->descriptor = checkRegularFile(*c, fd);
  Channels[size_t(channel)] = std::move(c);
}

// A binary channel on a name creates the file, as BASIC's does; one on a file that the caller
// found must not create it again if it has gone meanwhile. The entry is opened in its folder's
// descriptor and never through a link: one swapped in since it was resolved fails (ELOOP).
int openEntry(const HostEntry& entry, FileMode mode, bool createBinary) {
  const int folder = entry.folder.fd.get();
  if (mode != FileMode::output) {
    const int create = mode == FileMode::binary && createBinary ? O_CREAT : 0;
    return ::openat(folder, entry.name.c_str(),
                    O_RDONLY | create | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  }
  if (isOpen(folder, entry.name)) raiseError(kFileAlreadyOpen);
  // A folder refuses to be opened for writing (EISDIR), which is "Path/File access error", and
  // so does a pipe that nobody reads (ENXIO), which would otherwise wait for ever. A device may
  // be written, as DOS lets a program write to its devices.
  const int fd = ::openat(folder, entry.name.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0 && errno == ENOENT) errno = ENOTDIR;
  if (fd < 0 && errno == ENXIO) errno = EISDIR;
  return fd;
}

// How often a name is resolved again when its entry turned into a link between the resolving
// and the open: a link that stays inside the drives is then followed as ever.
constexpr int kOpenTries = 3;

void openResolved(const std::function<HostEntry()>& resolve, FileMode mode, int channel,
                  bool createBinary) {
  if (channel < 1 || channel > kChannels) raiseError(kBadFileNameOrNumber);
  if (Channels[size_t(channel)]) raiseError(kFileAlreadyOpen);
  int fd = -1;
  for (int attempt = 0; attempt < kOpenTries && fd < 0; ++attempt) {
    fd = openEntry(resolve(), mode, createBinary);
    if (fd < 0 && errno != ELOOP) raiseHostError(errno);
  }
  if (fd < 0) raiseError(kPathNotFound);
  if (mode != FileMode::output) return openRead(fd, mode, channel);
  auto c = std::make_unique<Channel>();
  c->mode = mode;
  c->descriptor = fd;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Channels[size_t(channel)] = std::move(c);
}

}  // namespace

// A descriptor for reading on a name of one component typed exactly as it is in the drive's
// root, or -1 (any other name, or one that does not open so: a link, another spelling). A
// picture viewer opens a file for every picture, and this is one call.
int openAsTyped(std::string_view name) {
  const DosName dos = splitDosName(name, false);
  const int root = typedNameRoot(dos);
  if (root < 0) return -1;
  return ::openat(root, dos.parts[0].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

void openFile(std::string_view name, FileMode mode, int channel) {
  if (mode != FileMode::output && channel >= 1 && channel <= kChannels &&
      !Channels[size_t(channel)]) {
    if (const int fd = openAsTyped(name); fd >= 0) return openRead(fd, mode, channel);
  }
  openResolved([&] { return resolveDosEntry(name); }, mode, channel, true);
}

void openFoundFile(char drive, const std::vector<std::string>& folders, const std::string& name,
                   FileMode mode, int channel) {
  openResolved([&] { return followLinks(openDriveFolder(drive, folders), name); }, mode, channel,
               false);
}

int freeChannel() {
  for (int channel = 1; channel <= kChannels; ++channel)
    if (!Channels[size_t(channel)]) return channel;
  raiseError(kTooManyFiles);
}

void closeFile(int channel) {
  if (channel < 1 || channel > kChannels || !Channels[size_t(channel)]) return;
  std::unique_ptr<Channel> c = std::move(Channels[size_t(channel)]);
  if (c->descriptor >= 0 && ::close(c->descriptor) != 0 && errno != EINTR) raiseHostError(errno);
}

void closeAllFiles() {
  // Every channel is closed even when one of them reports an error; the first error counts.
  int firstError = 0;
  for (int channel = 1; channel <= kChannels; ++channel) {
    try {
      closeFile(channel);
    } catch (const RuntimeError& error) {
      if (!firstError) firstError = error.number();
    }
  }
  if (firstError) raiseError(firstError);
}

float readNumber(int channel) {
  Channel& c = channelIn(channel, FileMode::input);
  int b;
  while ((b = peekByte(c)) >= 0 && (isBlank(b) || isLineEnd(b))) ++c.position;
  if (b < 0) raiseError(kInputPastEndOfFile);
  // The field is taken as it is read: one of any length costs the same few bytes, and once
  // its number has ended the rest is passed over a piece at a time.
  NumberField field;
  while ((b = peekByte(c)) >= 0 && !isBlank(b) && !isLineEnd(b) && b != ',') {
    if (field.part == NumberField::Part::done) {
      c.position = fieldEnd(c);
      continue;
    }
    takeNumberByte(field, static_cast<char>(b));
    ++c.position;
  }
  float value = numberFieldValue(field);
  // The field's end goes with it: blanks, then one comma or one line end, so that a line read
  // next starts on the following line.
  while ((b = peekByte(c)) >= 0 && isBlank(b)) ++c.position;
  if (b == ',')
    ++c.position;
  else
    skipLineEnd(c);
  return value;
}

void appendLine(int channel, std::string& to) {
  Channel& c = channelIn(channel, FileMode::input);
  if (peekByte(c) < 0) raiseError(kInputPastEndOfFile);
  for (;;) {
    const size_t end = nextLineEnd(c);
    if (end < c.data.size()) {
      to.append(c.data, c.position, end - c.position);
      c.position = end;
      break;
    }
    to.append(c.data, c.position);
    c.position = c.data.size();
    if (!readAhead(c)) return;
  }
  skipLineEnd(c);
}

bool appendBoundedLine(int channel, size_t longest, std::string& to) {
  Channel& c = channelIn(channel, FileMode::input);
  if (peekByte(c) < 0) raiseError(kInputPastEndOfFile);
  const size_t start = to.size();
  bool whole = true;
  for (;;) {
    const size_t end = nextLineEnd(c);
    const size_t room = longest - std::min(longest, to.size() - start);
    if (end - c.position > room) whole = false;
    if (whole) to.append(c.data, c.position, end - c.position);
    c.position = end;
    if (end < c.data.size() || !readAhead(c)) break;
  }
  if (!whole) to.resize(start);
  skipLineEnd(c);
  return whole;
}

std::string readLine(int channel) {
  std::string line;
  appendLine(channel, line);
  return line;
}

size_t readTextInto(int channel, char* out, size_t count) {
  Channel& c = channelIn(channel, FileMode::input);
  if (c.position < c.data.size()) {
    const size_t taken = std::min(count, c.data.size() - c.position);
    std::memcpy(out, c.data.data() + c.position, taken);
    c.position += taken;
    return taken;
  }
  if (c.descriptor < 0 || count == 0) return 0;
  ssize_t got;
  do {
    got = ::read(c.descriptor, out, count);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    int error = errno;
    stopReading(c);
    raiseHostError(error);
  }
  c.unread -= got;
  // The same ends as readAhead's, so that a text reads alike either way.
  if (const void* end = std::memchr(out, kEndOfText, size_t(got))) {
    got = static_cast<const char*>(end) - out;
    stopReading(c);
  } else if (got == 0 || (size_t(got) < count && c.unread <= 0)) {
    stopReading(c);
  }
  return size_t(got);
}

namespace {

// A mapped text whose file is cut short underneath raises SIGBUS at the first read past the new
// end. Checking the file's size before each read cannot prevent it (the cut may come between the
// check and the read), so the fault itself is caught: the handler puts zeros where the lost
// pages were, from the faulting page to the mapping's end, notes the loss for the reader, and
// returns, so that the read is made again and finds the zeros. The reader never shows what it
// read after a loss; it takes the text again as a copy. A fault outside every mapped text is
// left to what handled SIGBUS before, or to the host's default end of the program.
struct Guard {
  std::atomic<uintptr_t> start{0}, end{0};
  std::atomic<bool> lost{false};
  std::atomic<bool> taken{false};
};
constexpr int kGuards = 8;
std::array<Guard, kGuards> Guards;
struct sigaction BusErrorsBefore {};
uintptr_t PageBytes = 4096;

static_assert(std::atomic<uintptr_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

void onBusError(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (Guard& guard : Guards) {
    const uintptr_t start = guard.start.load(), end = guard.end.load();
    if (at < start || at >= end) continue;
    const uintptr_t page = at & ~(PageBytes - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    guard.lost.store(true);
    errno = savedErrno;
    return;
  }
  if (BusErrorsBefore.sa_flags & SA_SIGINFO) {
    BusErrorsBefore.sa_sigaction(signal, info, context);
  } else if (BusErrorsBefore.sa_handler != SIG_DFL && BusErrorsBefore.sa_handler != SIG_IGN) {
    BusErrorsBefore.sa_handler(signal);
  } else {
    // Pending until this handler returns, then the host's own end of the program.
    ::sigaction(SIGBUS, &BusErrorsBefore, nullptr);
    ::raise(SIGBUS);
  }
  errno = savedErrno;
}

bool catchBusErrors() {
  static std::once_flag once;
  static bool caught = false;
  std::call_once(once, [] {
    PageBytes = uintptr_t(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    caught = ::sigaction(SIGBUS, &action, &BusErrorsBefore) == 0;
  });
  return caught;
}

int takeGuard() {
  for (int g = 0; g < kGuards; ++g)
    if (!Guards[size_t(g)].taken.exchange(true)) return g;
  return -1;
}

void freeGuard(int g) {
  Guard& guard = Guards[size_t(g)];
  guard.start.store(0);
  guard.end.store(0);
  guard.lost.store(false);
  guard.taken.store(false);
}

bool sameFile(const struct stat& info, const FileStamp& stamp) {
  return int64_t(info.st_size) == stamp.size && nanoseconds(info.st_mtim) == stamp.modified &&
         nanoseconds(info.st_ctim) == stamp.changed;
}

}  // namespace

TextMap mapRestOfText(int channel) {
  Channel& c = channelIn(channel, FileMode::input);
  if (c.descriptor < 0 || !catchBusErrors()) return nullptr;
  // Where the channel would read next: what its descriptor has read, less what is still held.
  const int64_t offset = (c.length - c.unread) - int64_t(c.data.size() - c.position);
  struct stat info {};
  if (::fstat(c.descriptor, &info) != 0 || int64_t(info.st_size) <= offset) return nullptr;
  const int64_t mapFrom = offset & ~int64_t(PageBytes - 1);
  auto text = std::make_unique<MappedText>();
  text->length = size_t(int64_t(info.st_size) - mapFrom);
  text->descriptor = ::fcntl(c.descriptor, F_DUPFD_CLOEXEC, 0);
  text->guard = takeGuard();
  if (text->descriptor >= 0 && text->guard >= 0) {
    // Pages are mapped as the reader first meets them, the host's cache a run of them at a
    // fault: faster than mapping them all first (MAP_POPULATE), which the reader then waits on.
    void* start =
        ::mmap(nullptr, text->length, PROT_READ, MAP_PRIVATE, text->descriptor, off_t(mapFrom));
    if (start != MAP_FAILED) text->start = start;
  }
  if (!text->start) {
    UnmapText{}(text.release());
    return nullptr;
  }
  Guard& guard = Guards[size_t(text->guard)];
  const auto start = reinterpret_cast<uintptr_t>(text->start);
  guard.start.store(start);
  guard.end.store(start + ((text->length + PageBytes - 1) & ~(PageBytes - 1)));
  text->bytes = static_cast<const char*>(text->start) + (offset - mapFrom);
  text->size = size_t(int64_t(info.st_size) - offset);
  text->offset = offset;
  text->stamp = stampOf(info);
  c.data.clear();
  c.position = 0;
  c.unread = 0;
  stopReading(c);
  return TextMap(text.release());
}

void releaseMappedBytes(MappedText& text) {
  if (text.guard >= 0) freeGuard(text.guard);
  text.guard = -1;
  if (text.start) ::munmap(text.start, text.length);
  text.start = nullptr;
  text.bytes = nullptr;
  text.length = text.size = 0;
}

void UnmapText::operator()(MappedText* text) const {
  releaseMappedBytes(*text);
  if (text->descriptor >= 0) ::close(text->descriptor);
  delete text;
}

bool mappedTextLost(const MappedText& text) {
  return text.guard >= 0 && Guards[size_t(text.guard)].lost.load(std::memory_order_relaxed);
}

bool mappedTextIntact(const MappedText& text) {
  struct stat info {};
  return !mappedTextLost(text) && ::fstat(text.descriptor, &info) == 0 &&
         sameFile(info, text.stamp);
}

size_t readMappedTextAgain(const MappedText& text, int64_t at, char* out, size_t count) {
  ssize_t got;
  do {
    got = ::pread(text.descriptor, out, count, off_t(text.offset + at));
  } while (got < 0 && errno == EINTR);
  if (got < 0) raiseHostError(errno);
  return size_t(got);
}

bool atEnd(int channel) {
  Channel& c = channelFor(channel);
  if (c.mode == FileMode::output) raiseError(kBadFileMode);
  return c.position >= c.data.size() && !readAhead(c);
}

int64_t fileLength(int channel) {
  Channel& c = channelFor(channel);
  if (c.mode != FileMode::output) return c.length;
  struct stat info {};
  if (::fstat(c.descriptor, &info) != 0) raiseHostError(errno);
  return info.st_size;
}

bool channelInUse(int channel) {
  return channel >= 1 && channel <= kChannels && Channels[size_t(channel)];
}

FileStamp fileStamp(int channel) {
  Channel& c = channelFor(channel);
  if (c.mode == FileMode::output) raiseError(kBadFileMode);
  return c.stamp;
}

bool unchangedSince(std::string_view name, const FileStamp& seen) {
  // Past the coarsest clock of file times the host keeps (two seconds), and one tick of its own.
  constexpr int64_t kSettled = 3'000'000'000;
  if (seen.size < 0 || std::max(seen.modified, seen.changed) > seen.taken - kSettled) return false;
  struct stat info {};
  const DosName dos = splitDosName(name, false);
  const int root = typedNameRoot(dos);
  // The name as typed in the drive's root is one question; a link or another spelling is
  // resolved as opening the name would.
  bool looked = root >= 0 &&
                ::fstatat(root, dos.parts[0].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISLNK(info.st_mode);
  if (!looked) {
    const HostEntry entry = resolveDosEntry(name);
    looked = ::fstatat(entry.folder.fd.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }
  return looked && S_ISREG(info.st_mode) && uint64_t(info.st_dev) == seen.device &&
         uint64_t(info.st_ino) == seen.inode && int64_t(info.st_size) == seen.size &&
         nanoseconds(info.st_mtim) == seen.modified && nanoseconds(info.st_ctim) == seen.changed;
}

void readBytesInto(int channel, uint8_t* out, int count) {
  Channel& c = channelIn(channel, FileMode::binary);
  if (count < 0) raiseError(kIllegalFunctionCall);
  size_t want = size_t(count);
  if (want == 0) return;
  while (c.data.size() - c.position < want && c.descriptor >= 0) readAhead(c);
  size_t have = c.position < c.data.size() ? c.data.size() - c.position : 0;
  size_t taken = want < have ? want : have;
  std::memcpy(out, c.data.data() + c.position, taken);
  std::memset(out + taken, 0, want - taken);
  c.position += taken;
}

std::string readBytes(int channel, int count) {
  channelIn(channel, FileMode::binary);
  if (count < 0) raiseError(kIllegalFunctionCall);
  std::string bytes(size_t(count), '\0');
  if (count > 0) readBytesInto(channel, reinterpret_cast<uint8_t*>(bytes.data()), count);
  return bytes;
}

int readWord(int channel) {
  uint8_t bytes[2];
  readBytesInto(channel, bytes, 2);
  return bytes[0] | (bytes[1] << 8);
}

std::string readRest(int channel) {
  Channel& c = channelFor(channel);
  if (c.mode == FileMode::output) raiseError(kBadFileMode);
  // Every piece still to come joins what was read ahead, up to the file's end.
  while (c.descriptor >= 0) readAhead(c);
  std::string rest = c.position < c.data.size() ? c.data.substr(c.position) : std::string();
  c.position = c.data.size();
  return rest;
}

void writeNumber(int channel, float value) {
  Channel& c = channelIn(channel, FileMode::output);
  writeAll(c, numberText(value) + "\r\n");
}

void writeLine(int channel, std::string_view text) {
  Channel& c = channelIn(channel, FileMode::output);
  std::string line(text);
  line += "\r\n";
  writeAll(c, line);
}

void writeText(int channel, std::string_view text) {
  writeAll(channelIn(channel, FileMode::output), text);
}

namespace {

// Whether DEL takes the entry: anything but a folder. A link is removed itself, never what it
// names; one that names a folder inside the drives stands for that folder and is kept.
bool deletable(const OpenFolder& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(info.st_mode)) return !S_ISDIR(info.st_mode);
  try {
    const int fd = ::openat(folder.fd.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const HostEntry entry = followLinks({Descriptor(fd), folder.where}, name);
    return !(entry.name == "." || (::fstatat(entry.folder.fd.get(), entry.name.c_str(), &info,
                                             AT_SYMLINK_NOFOLLOW) == 0 &&
                                   S_ISDIR(info.st_mode)));
  } catch (const RuntimeError&) {
    return true;
  }
}

}  // namespace

void deleteFiles(std::string_view pattern) {
  DosName name = splitDosName(pattern, true);
  if (name.parts.empty() || name.trailingSeparator) raiseError(kFileNotFound);
  const std::string& last = name.parts.back();
  const OpenFolder folder = openFolders(name, name.parts.size() - 1).open;
  std::vector<std::string> matches;
  for (const std::string& entry : folderNames(folder.fd.get()))
    if (matchesWildcard(last, entry) && deletable(folder, entry)) matches.push_back(entry);
  if (matches.empty()) raiseError(kFileNotFound);
  for (const std::string& match : matches)
    if (isOpen(folder.fd.get(), match)) raiseError(kFileAlreadyOpen);
  int firstError = 0;
  for (const std::string& match : matches)
    if (::unlinkat(folder.fd.get(), match.c_str(), 0) != 0 && !firstError && errno != ENOENT)
      firstError = errno;
  if (firstError) raiseHostError(firstError);
}

}  // namespace zavo
