#pragma once
// Every key of the settings store, declared once with its default. Sections and keys keep the
// spelling the registry had, so an existing settings file reads as before. Code reads and
// writes a setting only through these (`keys::Glass.get()`, `keys::Glass.set(false)`).

#include "platform/settings.h"

#include <QString>

namespace tarn::keys {

using settings::BoolForm;

// Where the server folder is, with its trailing separator. Written by tarnsetup workstation.
inline constexpr settings::TextKey ServerPath{"ServerPath", "Value", ""};

// The launcher: the server's name (saved with ServerPath when a typed name is accepted); where
// a server's share is mounted on this computer (%1 = the server's name); the window colour
// (decimal BGR, a dark green); the service's download interval (position in its list, 2 = 5
// minutes); the online server's host[:port] (empty: not configured, never reachable); the
// remote-desktop command (split into an argument list, never run by a shell); the Argon2id
// string of the service panel's administrator password (the default is the hash of the
// password the clinics were given: the administrator should replace it).
inline constexpr settings::TextKey ServerName{"ServerName", "Value", ""};
inline constexpr settings::TextKey ServerPathTemplate{"Quayside", "ServerPathTemplate", "/mnt/%1/VANTORO$/"};
inline constexpr settings::TextKey MenuBackColor{"MenuBackColor", "Value", "1010219"};
inline constexpr settings::TextKey ServiceInterval{"VantoroServ", "TimeInterval", "2"};
inline constexpr settings::TextKey OnlineHost{"Quayside", "OnlineHost", ""};
inline constexpr settings::TextKey RemoteDesktop{"Quayside", "RemoteDesktop", "xfreerdp /pexil.rdp"};
inline constexpr settings::TextKey ServiceAdminHash{
    "VantoroServ", "AdminPasswordHash",
    "$argon2id$v=19$m=65536,t=2,p=1$Lm9HUqcqwfgQkdmjS0wDuw$35eX7JbRJpv5U5zPYl4aHp7wXWnbbmDZl54khXsNIzw"};

// Window behaviour, switched from the icon menu and the main screen. Pop-ups slide: a
// workstation that never stored the switch starts the Cashier without it (and the icon menus'
// glyph reads it so), the result program and the control module with it. One key, two defaults.
inline constexpr settings::BoolKey FormAnimation{"Options", "RunForms", false, BoolForm::OneZero};
inline constexpr settings::BoolKey FormAnimationOnAtFirst{FormAnimation.section, FormAnimation.key, true, FormAnimation.form};
inline constexpr settings::BoolKey Glass{"Opacity", "Glass", true};
// The icon menu opens by itself after a login.
inline constexpr settings::BoolKey MenuAutoPop{"Options", "xMenuAutoPop2", false};

// Cashier: print the receipt or charge slip straight after posting.
inline constexpr settings::BoolKey DirectPrint{"Options", "DirectORCI", true};
// Cashier: the document viewer hides the rates column (shows "$" on its checker).
inline constexpr settings::BoolKey HideRates{"Options", "xCashHideRate", false};
// Cashier: the vault cash line is shown when this is exactly 1 ("0"/"1"; the reports screen
// writes it).
inline constexpr settings::TextKey VaultCashShown{"Options", "CashVaultValueDisp", "1"};
// Cashier: the first day the vault cash counts from ("mm/dd/yyyy"); empty means 1 January of
// this year.
inline constexpr settings::TextKey VaultCutDate{"CutDates", "Value", ""};
// Cashier: the information area (wallpaper, mission and vision) is shown, and its picture.
inline constexpr settings::BoolKey InfoAreaShown{"DataPath", "MatrixPicVisible", true};
inline constexpr settings::TextKey WallpaperPath{"DataPath", "MatrixPicPath", ""};
// Cashier, sale screen: the charge screen hides its rates column.
inline constexpr settings::BoolKey ChargeHideRates{"Options", "xChargeHideRate", false};
// Cashier, sale screen: "Print &2x", the manual receipt series, every receipt and invoice shown.
inline constexpr settings::BoolKey PrintTwice{"Options", "TwiceOR", false, BoolForm::OneZero};
inline constexpr settings::BoolKey ManualSeries{"Options", "ManSeries", false, BoolForm::OneZero};
inline constexpr settings::BoolKey ShowAllDocuments{"Options", "xORARDispAll", false, BoolForm::OneZero};
// Cashier, client chooser.
inline constexpr settings::BoolKey AutoPatient{"Options", "AutoPatient", true, BoolForm::OneZero};
inline constexpr settings::BoolKey ActivePatient{"Options", "ActivePatient", true, BoolForm::OneZero};
// Cashier, item search: search as the text is typed.
inline constexpr settings::BoolKey AutoSearchText{"Options", "AutoSearchText", false};
// Cashier, reports screen.
inline constexpr settings::BoolKey ReportAllGroups{"Options", "DispAllRep", true, BoolForm::OneZero};
inline constexpr settings::BoolKey ReportAllGroups2{"Options", "DispAllRep2", true, BoolForm::OneZero};
inline constexpr settings::BoolKey UseAgents{"Options", "UseAgents", false, BoolForm::OneZero};

// Result program: the pathologist whose signatory settings a laboratory login reads.
inline constexpr settings::TextKey Pathologist{"Options", "xPathologist", "PATHOLOGIST"};
// Result program: the icon menu opens again after every menu action.
inline constexpr settings::BoolKey MenuAutoPopAgain{"Options", "xMenuAutoPop4", false};
// Result program and control module: the wallpaper is stretched over the information area.
inline constexpr settings::BoolKey WallpaperStretch{"DataPath", "MatrixPicStretch", false};
// Result program, kind chooser: the option it opens on (0..4).
inline constexpr settings::TextKey ChooserOption{"Options", "ResOptSel", "0"};
// Result program, editor: the three check boxes of the option strip ("1"/"0").
inline constexpr settings::BoolKey ExpandResult{"ExpandCheck", "Value", false, BoolForm::OneZero};
inline constexpr settings::BoolKey ManualAge{"OverrideDate", "Value", false, BoolForm::OneZero};
inline constexpr settings::BoolKey ResultPictures{"ResultPics", "Value", false, BoolForm::OneZero};
// Result program, editor: the laboratory's static (true) or dynamic preview.
inline constexpr settings::BoolKey StaticLabPreview{"Options", "xDynamicLab", true};
// Result program: signatories, one section per fact, the key the person's name (escaped, see
// results/core/session.h): titles, licence numbers, HIV certificate and its expiry.
inline constexpr const char* kPathologistTitles = "Pathologists";
inline constexpr const char* kPathologistLicences = "PathologistsNo";
inline constexpr const char* kMedtechTitles = "Medtechs";
inline constexpr const char* kMedtechLicences = "MedtechsNo";
inline constexpr const char* kMedtechHivCerts = "MedtechsHIV";
inline constexpr const char* kMedtechHivExpiry = "MedtechsHIVExp";
// Result program: window colours of the main window's pop-up menu, message box and kind
// chooser live under Colors as "aMenu", "aMsgMenu" and "ResOptMenu"; the editor's below.
// Control module: the master account's password, an Argon2id string written by
// `tarnsetup master-password`; empty: the master account cannot log in.
inline constexpr settings::TextKey MasterPassword{"Options", "Kidor", ""};
// Control module: the icon menu reopens after every command; the strip keeps the order 0..24;
// the strip's most-recently-used order (25 two-digit icon numbers). The result program's
// strip obeys the same switch and reads its own order (12 places), which it never writes.
inline constexpr settings::BoolKey CentralMenuReopens{"Options", "xMenuAutoPop3", false};
inline constexpr settings::BoolKey CentralMostUsed{"Options", "xMenuMostUsed", false};
inline constexpr settings::TextKey CentralOrder{"MenuOrder", "CentralOrder", ""};
inline constexpr settings::TextKey PharmOrder{"MenuOrder", "PharmOrder", ""};

// Window colours, one key per window (decimal BGR). The main screen's key is "aMainMenu";
// its default is &HFF8000, every other window's &H800000.
inline constexpr settings::ColorSection Colors{"Colors"};
inline constexpr qint64 kMainScreenColor = 0xFF8000;
inline constexpr qint64 kWindowColor = 0x800000;
// The main screens' key (their swatch in the title strip), every program's.
inline constexpr const char* kMainScreenColorKey = "aMainMenu";
// Result program, editor: the colour of its swatch, its option strip and the strip's check
// boxes; default kWindowColor.
inline constexpr const char* kResultEditorColorKey = "ResultsMenu";

// Per-user fonts: section "FontName" + user name (and FontSize, FontBold, FontItalic), key the
// window's name followed by the control's.
inline QString FontSection(const char* what, const QString& user) { return QString::fromLatin1(what) + user; }

// Control module, maintenance console: the folder where the client computer's drives appear
// in a remote-desktop session (each drive a folder named by its letter, "D" or "D:"), or a
// local folder laid out the same way; backups go below it.
inline constexpr settings::TextKey BackupRoot{"Options", "BackupRoot", "~/thinclient_drives"};

}  // namespace tarn::keys
