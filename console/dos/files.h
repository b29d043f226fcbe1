// File channels 1-255, each open in one mode, on DOS names resolved by console/dos/dosnames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/dosnames.h"

namespace zavo {

enum class FileMode { input, output, binary };

// Errors: "Bad file name or number" for a channel outside 1-255, "File already open" for a
// channel in use, "File not found" for input on a missing file, "Path/File access error" for
// a name that is not a regular file (a folder, a device, a pipe), and the name errors of
// resolveDosName. Output creates or empties the file; binary creates a missing file empty.
void openFile(std::string_view name, FileMode mode, int channel);
// openFile for a host file that the caller found in a folder (the host names of the folders
// below the drive's root, as the name resolution gives them), whose host name DOS may refuse.
// Binary does not create it: a file that has gone meanwhile is "File not found".
void openFoundFile(char drive, const std::vector<std::string>& folders, const std::string& name,
                   FileMode mode, int channel);
// The lowest channel that is not open; "Too many files" when every one is.
int freeChannel();
void closeFile(int channel);  // a channel that is not open is left alone
void closeAllFiles();

// Input channels. readNumber skips blanks and line ends and reads one number field (ended by a
// blank, a comma or a line end); a field that is not a number reads as 0; no field before the
// end of the file is "Input past end of file". readLine takes CR LF or LF and gives the line
// without it; at the end of the file it raises "Input past end of file".
float readNumber(int channel);
std::string readLine(int channel);
// readLine that appends the line to `to`, for a reader that keeps many lines in one text.
void appendLine(int channel, std::string& to);
// appendLine for a line of at most `longest` bytes: a longer one is passed over to its end as it
// is read, never held, and appends nothing (false).
bool appendBoundedLine(int channel, size_t longest, std::string& to);
// Up to `count` bytes of the text on an input channel into `out`, in order (what was read ahead
// first, then straight from the file), stopping at a Ctrl-Z; 0 only at the end of the text. For
// a reader that keeps the whole text and splits it itself, with no copy through the channel.
size_t readTextInto(int channel, char* out, size_t count);
// Room for `bytes` of a text to be read whole with readTextInto, left unset, starting on a
// boundary of kTextRoomAlignment. A large one asks the host for huge pages: a 200 MB text then
// costs a hundred page faults, not fifty thousand, which is most of reading it where faults are
// dear.
struct FreeTextRoom {
  void operator()(char* room) const;
};
using TextRoom = std::unique_ptr<char[], FreeTextRoom>;
TextRoom textRoom(size_t bytes);
// The host copies a read at a third of its speed on some machines when the place it writes
// lies 1 to 31 bytes past where the bytes sit in their page. A file is read in pieces that
// start on such a boundary, so reads into a text room are made to land on one too.
constexpr size_t kTextRoomAlignment = 64;
bool atEnd(int channel);
// The length in bytes of the file open on the channel (for input and binary, as it was opened).
int64_t fileLength(int channel);
bool channelInUse(int channel);

// What the host said of the file on an input or binary channel as it was opened: which file it
// is, its size and the times it was last written, and the host's clock at that moment.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = -1;                             // no file
  int64_t modified = 0, changed = 0, taken = 0;  // nanoseconds since 1970

  bool operator==(const FileStamp&) const = default;
};
// "Bad file mode" for an output channel.
FileStamp fileStamp(int channel);
// Whether the DOS name still names the very file `seen` describes, and nothing has written it
// since: a reader that kept what it read then need not read it again. The host marks a write
// with a coarse clock (to two seconds on some file systems), so a second write soon after the
// first may leave the same marks; only a stamp taken a few seconds after the file's last write
// can tell, and any other doubt says no as well (another file in its place). A link is followed
// as opening the name follows it; the name errors are raised as opening it would.
bool unchangedSince(std::string_view name, const FileStamp& seen);

// The rest of the text on an input channel, from what it would read next to the file's end as
// the host has it now, shown read-only from the host's cache of the file instead of copied: a
// copy costs the host a fresh, cleared page for every 4 kB, which is most of reading a large text
// whole. The channel is left at the end of its text. Null when the channel cannot give it so
// (nothing left of the file, a Ctrl-Z already met, a host that maps no such file): read it
// instead. The bytes are the file's, Ctrl-Z and all: the reader ends the text at the first one.
//
// Another program may cut the file short or write it while it is mapped. What was cut off then
// reads as zeros, never as a fault, and mappedTextIntact says no, as it does once the file has
// been written: the reader then takes the text again, as it now is, with readMappedTextAgain.
struct MappedText {
  const char* bytes = nullptr;
  size_t size = 0;
  // The host's side: the mapping, the file it shows (its own descriptor, so that the channel may
  // be closed) and the entry of the fault table that guards it.
  void* start = nullptr;
  size_t length = 0;
  int64_t offset = 0;  // of bytes[0] in the file
  int descriptor = -1;
  FileStamp stamp;
  int guard = -1;
};
struct UnmapText {
  void operator()(MappedText* text) const;
};
using TextMap = std::unique_ptr<MappedText, UnmapText>;
TextMap mapRestOfText(int channel);
// False once a page of the text could not be read (cut off the file, or the host failed to read
// it) or the file has changed size or been written since it was mapped, as the file itself
// tells. A write within one tick of the host's file clock of the mapping may pass unseen.
bool mappedTextIntact(const MappedText& text);
// Only whether a page could not be read: no look at the file, for a check at every line taken.
bool mappedTextLost(const MappedText& text);
// Lets go of the mapped bytes (null from then on), keeping the file for readMappedTextAgain: so a
// text taken again is never held twice.
void releaseMappedBytes(MappedText& text);
// Up to `count` bytes of the file as it is now, from `at` bytes past where the mapped text
// started; 0 at its end.
size_t readMappedTextAgain(const MappedText& text, int64_t at, char* out, size_t count);

// Binary channels: bytes in order; a read past the end gives 0 for every missing byte.
std::string readBytes(int channel, int count);
void readBytesInto(int channel, uint8_t* out, int count);
int readWord(int channel);  // little-endian, 0-65535

// Input and binary channels: every byte from the position to the end, which for input is the
// Ctrl-Z that ends a text, if there is one.
std::string readRest(int channel);

// Output channels: text with CR LF line ends.
void writeNumber(int channel, float value);
void writeLine(int channel, std::string_view text);
// The bytes as they are, with no line end.
void writeText(int channel, std::string_view text);

// Deletes every file that matches (a drive, folders and the wildcards * and ? allowed);
// folders are never deleted; no match is "File not found".
void deleteFiles(std::string_view pattern);

}  // namespace zavo
