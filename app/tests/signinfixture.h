#pragma once

// A data folder and a settings folder for the sign-in window.
//
// Data folder:
//   FIRMA.FDB    companies  "01"     -> FIRMA01   (a company database)
//                           "02"     -> (empty DATA_YOL)
//                           "03"     -> EKSIK     (no such file)
//                           "Merkez" -> FIRMA01
//                           "04"     -> BOZUK     (a database without tables)
//                users      "ali" / "123", "bos" / NULL, "Şükrü" / "çay",
//                           "deniz" / "ə1" (a password Windows-1254 cannot hold)
//   FIRMA01.FDB  the company schema and one person
//   BOZUK.FDB    an empty database
// Settings folder: Db_Ayar.ini pointing at the data folder.

#include <QString>

namespace signin_fixture {

// Creates the databases in dataFolder (which must exist).
void createDataFolder(const QString &dataFolder);
// Writes settingsDir/Db_Ayar.ini with the data folder.
void writeDbSettings(const QString &settingsDir, const QString &dataFolder);

} // namespace signin_fixture
