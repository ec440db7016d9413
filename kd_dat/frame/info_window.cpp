#include "kd_dat/frame/info_window.hpp"

#include <array>

#include "kd_dat.h"
#include "kd_dat/frame/settings.hpp"
#include "platform/strings.hpp"

namespace kd_dat {
namespace {

constexpr int kOffsetStep = 1000;
constexpr int kEnglishOffset = 1000;
constexpr std::size_t kLongestLanguageCode = 4;

struct Language {
    std::string_view code;
    std::array<char const*, 5> texts;
};

/// In the order of their offsets.
constexpr Language kLanguages[] = {
    {"GR",
     {"Verbindung zur KADEL P Datenbank wird aufgebaut!",
      "Wiederherstellung der Datenbank nach einem irregul\344ren Abbruch wird durchgef\374hrt!", "Tabelle",
      "Information",
      ("Der QUADBASE Server f\374hrt derzeit eine Low-Level \334berpr\374fung der Datenbank durch. "
       "Dieser Vorgang kann einige Minuten dauern.\n")}},
    {"UK",
     {"Connecting to KADEL P database!", "The database is being restored after an irregular interruption!", "Table",
      "Information",
      ("The QUADBASE server is currently carrying out a low-level check of the database. "
       "This process might take several minutes.\n")}},
    {"FR",
     {"Etablir la communication avec la base de donn\351es KADEL P!",
      "R\351initialisation de la base de donn\351es suite \340 une annulation irr\351guli\350re!", "Table",
      "Information",
      ("Le serveur QUADBASE est en train d'effectuer un contr\364le bas niveau de la base de donn\351es. "
       "Ceci peut prendre plusieurs minutes.\n")}},
    {"ES",
     {"Se est\341 estableciendo la comunicaci\363n con la base de datos KADEL P!",
      "Est\341 siendo ejecutada una restauraci\363n de la base de datos tras una cancelaci\363n irregular!", "Tabla",
      "Informaci\363n",
      ("El servidor QUADBASE est\341 ejecutando un control de la base de datos de tipo Low-Level. "
       "Este proceso puede durar unos minutos.\n")}},
    {"IT",
     {"Collegamento alla banca dati KADEL P in corso!",
      "Esecuzione del ripristino della banca dati dopo un'interruzione irregolare in corso!", "Tabella", "Info",
      ("Il server QUADBASE sta eseguendo un controllo low-level della banca dati. "
       "Questa procedura pu\362 durare alcuni minuti.\n")}},
};

platform::Window* info_window = nullptr;

}  // namespace

int getLanguageOffset() {
    std::string const code = platform::cut(settings().get_string("KADEL", "Language", "UK"), kLongestLanguageCode);
    int offset = 0;
    for (Language const& language : kLanguages) {
        if (language.code == code) return offset;
        offset += kOffsetStep;
    }
    return kEnglishOffset;
}

std::string loadLanguageString(LanguageText text) {
    return kLanguages[getLanguageOffset() / kOffsetStep].texts.at(static_cast<std::size_t>(text) - 1);
}

InfoDialog::InfoDialog(LanguageText text) : window_{loadLanguageString(LanguageText::kTitle)} {
    window_.set_text(loadLanguageString(text));
    info_window = &window_;
}

InfoDialog::~InfoDialog() { info_window = nullptr; }

void showInfoDialog() {
    if (info_window != nullptr) info_window->show();
}

void setInfoDialogText(LanguageText text) { setInfoDialogTextString(loadLanguageString(text)); }

void setInfoDialogTextString(std::string text) {
    if (info_window != nullptr) info_window->set_text(std::move(text));
}

}  // namespace kd_dat

int32_t InfoDialogProc(void* /*window*/, uint32_t /*message*/, uintptr_t /*first*/, intptr_t /*second*/) { return 0; }
