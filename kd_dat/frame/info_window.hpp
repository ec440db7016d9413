// The window that tells the user what a connection is waiting for, in the installation's language.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows.hpp"

namespace kd_dat {

enum class LanguageText : std::uint8_t { kConnecting = 1, kRestoring, kTable, kTitle, kLowLevelCheck };

/// 0 German, 1000 English, 2000 French, 3000 Spanish, 4000 Italian.
int getLanguageOffset();
std::string loadLanguageString(LanguageText text);

/// The window is hidden at first. The other operations do nothing while there is none.
class InfoDialog {
public:
    explicit InfoDialog(LanguageText text);
    ~InfoDialog();
    InfoDialog(InfoDialog const&) = delete;
    InfoDialog& operator=(InfoDialog const&) = delete;

private:
    platform::Window window_;
};

void showInfoDialog();
void setInfoDialogText(LanguageText text);
void setInfoDialogTextString(std::string text);

}  // namespace kd_dat
