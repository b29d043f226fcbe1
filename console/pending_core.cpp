// Pending: keyboard, mouse, pacing, transcript, backend, screenshots. Deleted as written.
#include "console/backend.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/pacing.h"
#include "console/screenshot.h"
#include "console/transcript.h"

namespace zavo {
bool pushKey(std::string_view) { return false; }
bool keyWaiting() { return false; }
void clearKeyBuffer() {}
std::string extendedKey(int scanCode) { return std::string(1, '\0') + char(scanCode); }
std::string pollKey() { return {}; }
void sleepSeconds(float) {}
std::string inputField(std::string_view, bool) { return {}; }
std::string readConsoleLine() { return {}; }
MouseDriver Mouse;
void mouseReset() {}
void mouseShow() {}
void mouseHide() {}
bool mousePointerShown() { return false; }
MouseReading mouseRead() { return {}; }
void mouseMoveTo(int, int) {}
void mouseSetButtons(int) {}
void openTranscript(const std::string&) {}
void closeTranscript() {}
void transcriptWrite(std::string_view) {}
static std::string emptyText;
const std::string& transcriptText() { return emptyText; }
void resetTranscript() {}
static PacingSettings settings;
void setPacing(const PacingSettings& s) { settings = s; }
const PacingSettings& pacing() { return settings; }
void resetPacing() {}
void charge(int64_t) {}
void pollInput() {}
void waitSeconds(double) {}
double clockSeconds() { return 0; }
double civilSeconds() { return 0; }
void saveScreenshot(const std::filesystem::path&) {}
}  // namespace zavo
