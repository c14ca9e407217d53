// Makes the sign-in tests' data folder for trying the program by hand:
//   signin-fixture <data folder> <settings folder>
// The settings folder is the program's "Ayarlar" (build/app/Ayarlar); its
// Db_Ayar.ini is pointed at the new data folder. Users: ali / 123.

#include "signinfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "Kullanım: signin-fixture <veri klasörü> <ayar klasörü>\n");
        return 2;
    }
    const QString data = QDir(args[1]).absolutePath();
    const QString settings = QDir(args[2]).absolutePath();
    try {
        if (!QDir().mkpath(data) || !QDir().mkpath(settings))
            throw std::runtime_error("klasör oluşturulamadı");
        signin_fixture::createDataFolder(data);
        signin_fixture::writeDbSettings(settings, data);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
