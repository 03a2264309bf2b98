#pragma once

#include <QString>

// Where the program's folder is, and the few values that must not be buried in
// code: they live in "carpark.ini" beside the program (section [carpark]) or in
// the environment, which wins. A value in carpark.ini is read exactly as written
// after "key=" (only the blanks around it are dropped): a password may hold
// commas, semicolons, quotes and backslashes. The file is UTF-8 or GB18030.
//
//   CARPARK_HOME / --home DIR      the program's folder (default: the executable's)
//   CARPARK_DB_PASSWORD / db_password            database password, default "plumtreeok"
//   CARPARK_LOGIN_PRESET / login_password_preset the login window's preset password, default "731"
namespace AppConfig {

// Set once by main() from --home; empty means "not given".
void setProgramDirOverride(const QString &dir);
QString programDir();
QString configFile(); // programDir() + "/carpark.ini"

QString databasePassword();
QString loginPasswordPreset();

// A value: environment variable, else carpark.ini key, else the default.
QString value(const char *environmentName, const QString &iniKey, const QString &defaultValue);

} // namespace AppConfig
