// orv-veri: makes data folders, points a program folder at one, and fills a
// company with demonstration data. See "orv-veri --help".
//
// Exit codes: 0 done, 1 the work failed (the reason is on stderr), 2 the
// command line was wrong, 3 "demo" found the company already filled (and
// added nothing), so scripts can tell that apart from a failure.

#include "datafolder.h"

#include "fb/connection.h"
#include "settings/settingspaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <QTranslator>

namespace {

// Exit codes shared by main and the command functions.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int ExitAlreadyFilled = 3;

// Function-local static streams, made on first use and shared by every command. Because stdout is
// buffered, error paths flush out() before writing to err().
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Printed to stderr when no command is given or the command is unknown, and to stdout when help is
// asked for.
const QString GeneralHelp = QStringLiteral(
    "Kullanım: orv-veri <komut> [seçenekler]\n"
    "\n"
    "ORV Personel Araç Takip için veri klasörü aracı.\n"
    "\n"
    "Komutlar:\n"
    "  olustur <veri-klasoru>   Yeni veri klasörü: FIRMA.FDB, Bos_Data/DATA.FDB, ilk firma\n"
    "                           ve ilk kullanıcı. Var olan veri tabanlarına dokunmaz.\n"
    "  ayar <program-klasoru> <veri-klasoru>\n"
    "                           <program-klasoru>/Ayarlar/Db_Ayar.ini dosyasını veri\n"
    "                           klasörünü gösterecek şekilde yazar.\n"
    "  demo <veri-klasoru>      Bir firmayı örnek verilerle doldurur (personel, araç,\n"
    "                           iş kartı, resim).\n"
    "\n"
    "Veri klasörü bir Firebird sunucusunda da olabilir: sunucu:/srv/orv. Sunucunun\n"
    "kullanıcısı ve şifresi --sunucu-kullanici ve --sunucu-sifre ile verilir.\n"
    "\n"
    "Her komutun seçenekleri için: orv-veri <komut> --help\n");

QCommandLineOption helpOption()
{
    // isSet("help") in parse matches whichever of the three names was used.
    return QCommandLineOption(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("yardim")},
        QStringLiteral("Bu yardımı gösterir."));
}

// Parses a command's arguments; returns -1 to go on, otherwise an exit code.
int parse(QCommandLineParser &parser, const QStringList &args, const QString &command,
          int positionals)
{
    // A single-dash word such as -yardim is read as the long option yardim, not as a cluster of
    // one-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption());
    if (!parser.parse(args)) {
        err() << "Hata: " << parser.errorText() << "\n"
              << "Yardım için: orv-veri " << command << " --help\n";
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The usage line names the program as started; show it as typed.
        out() << parser.helpText().replace(args.front(), QStringLiteral("orv-veri ") + command);
        return 0;
    }
    if (parser.positionalArguments().size() != positionals) {
        err() << "Hata: " << command << " komutu " << positionals
              << " klasör bekler, verilen: " << parser.positionalArguments().size() << "\n"
              << "Yardım için: orv-veri " << command << " --help\n";
        return ExitUsage;
    }
    // -1 means go on. Callers test rc >= 0, so 0 after help also ends the command.
    return -1;
}

// A whole number >= 0; "100000" or with dots between thousands, "100.000".
bool parseCount(const QString &text, int *value)
{
    // Nine digits at most, so any match fits in an int and toInt never overflows. Empty text,
    // signs and spaces are rejected.
    static const QRegularExpression plain(QStringLiteral("^\\d{1,9}$"));
    // One to three digits, then one or two dot-separated groups of three. "100.000" gives 100000,
    // while "1.00" and "1.0000" are rejected.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(\\.\\d{3}){1,2}$"));
    if (!plain.match(text).hasMatch() && !grouped.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = QString(text).remove(QLatin1Char('.')).toInt(&ok);
    return ok;
}

// The login the server is given: the program's default unless told.
struct LoginOptions
{
    QCommandLineOption user{QStringLiteral("sunucu-kullanici"),
                            QStringLiteral("Sunucu kullanıcısı (varsayılan %1).")
                                .arg(QString::fromLatin1(DefaultServerUser)),
                            QStringLiteral("ad")};
    QCommandLineOption password{QStringLiteral("sunucu-sifre"),
                                QStringLiteral("Sunucu kullanıcısının şifresi (varsayılan "
                                               "programınki)."),
                                QStringLiteral("sifre")};

    void addTo(QCommandLineParser &parser) const { parser.addOptions({user, password}); }
    bool isSet(const QCommandLineParser &parser) const
    {
        // True if either option was given; commandSettings uses this to decide whether to write a
        // login at all.
        return parser.isSet(user) || parser.isSet(password);
    }
    ServerLogin from(const QCommandLineParser &parser) const
    {
        ServerLogin login;
        if (parser.isSet(user))
            login.user = parser.value(user);
        if (parser.isSet(password))
            login.password = parser.value(password);
        return login;
    }
};

QString seconds(qint64 ms)
{
    // Uses the Turkish decimal comma, so 1234 ms prints as "1,23 sn".
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(ms / 1000.0, 'f', 2) +
           QStringLiteral(" sn");
}

int commandCreate(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Yeni bir veri klasörü oluşturur: firma listesi FIRMA.FDB, boş şablon\n"
                       "Bos_Data/DATA.FDB, şablondan kopyalanan ilk firmanın veri tabanı, ilk\n"
                       "firma kaydı ve tüm yetkileri (yönetici dahil) olan ilk kullanıcı.\n"
                       "Hedef dosyalardan biri bile varsa hiçbir şey yapmadan durur."));
    parser.addPositionalArgument(
        QStringLiteral("veri-klasoru"),
        QStringLiteral("Oluşturulacak (ya da boş) veri klasörü, ya da sunucuda var olan bir\n"
                       "klasör: sunucu:/srv/orv (içinde Bos_Data klasörüyle)."));
    const QCommandLineOption code(QStringLiteral("firma-kodu"),
                                  QStringLiteral("Firma kodu (varsayılan 01)."),
                                  QStringLiteral("kod"), QStringLiteral("01"));
    const QCommandLineOption title(QStringLiteral("unvan"),
                                   QStringLiteral("Firma ünvanı (varsayılan \"Örnek Firma\")."),
                                   QStringLiteral("metin"), QStringLiteral("Örnek Firma"));
    // No default value: when the option is absent, an empty string is passed on in CreateOptions.
    const QCommandLineOption dataYol(
        QStringLiteral("data-yol"),
        QStringLiteral("Firma veri tabanının adı, uzantısız (varsayılan FIRMA<kod>)."),
        QStringLiteral("ad"));
    const QCommandLineOption user(QStringLiteral("kullanici"),
                                  QStringLiteral("İlk kullanıcının adı (varsayılan ADMIN)."),
                                  QStringLiteral("ad"), QStringLiteral("ADMIN"));
    // No default: an empty value asks createDataFolder for a random password, which is why an
    // explicit empty value is rejected below.
    const QCommandLineOption password(
        QStringLiteral("sifre"),
        QStringLiteral("İlk kullanıcının şifresi (verilmezse 8 karakterlik rastgele şifre)."),
        QStringLiteral("sifre"));
    parser.addOptions({code, title, dataYol, user, password});
    const LoginOptions login;
    login.addTo(parser);
    // Login options are added before parse so that --help lists them and parsing accepts them.
    if (const int rc = parse(parser, args, QStringLiteral("olustur"), 1); rc >= 0)
        return rc;

    datafolder::CreateOptions o;
    o.dataFolder = parser.positionalArguments().at(0);
    o.firmaKodu = parser.value(code);
    o.unvan = parser.value(title);
    o.dataYol = parser.value(dataYol);
    o.kullanici = parser.value(user);
    o.sifre = parser.value(password);
    o.login = login.from(parser);
    if (parser.isSet(password) && o.sifre.isEmpty()) {
        err() << "Hata: --sifre boş olamaz; rastgele şifre için seçeneği hiç vermeyin.\n";
        return ExitUsage;
    }

    QElapsedTimer timer;
    timer.start();
    const datafolder::CreatedFolder made = datafolder::createDataFolder(o);
    // Reports the values returned in made rather than the requested ones, so a generated password
    // and resolved names are shown.
    out() << "Veri klasörü oluşturuldu (" << seconds(timer.elapsed()) << ").\n"
          << "\n"
          << "  Veri klasörü      : " << made.dataFolder << "\n"
          << "  Firma listesi     : " << made.catalogue << "\n"
          << "  Boş şablon        : " << made.emptyTemplate << "\n"
          << "  Firma veri tabanı : " << made.companyDatabase << "\n"
          << "\n"
          << "  Firma kodu        : " << made.firmaKodu << "\n"
          << "  Firma ünvanı      : " << made.unvan << "\n"
          << "  Kullanıcı adı     : " << made.kullanici << "\n"
          << "  Şifre             : " << made.sifre << "\n";
    if (made.generatedPassword)
        out() << "\nŞifre rastgele üretildi; bir yere not edin.\n";
    return 0;
}

int commandSettings(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Programın Ayarlar/Db_Ayar.ini dosyasını veri klasörünü gösterecek\n"
                       "şekilde yazar (Ayarlar klasörü yoksa oluşturulur). Veri klasörü bir\n"
                       "sunucu adresi de olabilir, örneğin sunucu:/srv/orv. Sunucu kullanıcısı\n"
                       "ya da şifresi verilirse onlar da yazılır; verilmezse program\n"
                       "varsayılanla bağlanır."));
    parser.addPositionalArgument(QStringLiteral("program-klasoru"),
                                 QStringLiteral("Programın bulunduğu klasör."));
    parser.addPositionalArgument(QStringLiteral("veri-klasoru"),
                                 QStringLiteral("Veri klasörü ya da sunucu:/yol."));
    const LoginOptions login;
    login.addTo(parser);
    if (const int rc = parse(parser, args, QStringLiteral("ayar"), 2); rc >= 0)
        return rc;

    const QString programFolder = parser.positionalArguments().at(0);
    const QString dataFolder = parser.positionalArguments().at(1);
    std::optional<ServerLogin> serverLogin;
    // Left empty unless a login option was given, so no login is written when none is requested.
    if (login.isSet(parser))
        serverLogin = login.from(parser);
    const QString written = datafolder::writeSettings(programFolder, dataFolder, serverLogin);
    out() << "Ayar yazıldı: " << dbSettingsFile(joinPath(programFolder, QStringLiteral("Ayarlar")))
          << "\n  [DB_YOL] Veri Tabani Yol=" << written << "\n";
    if (serverLogin)
        out() << "  Sunucu kullanıcısı: " << serverLogin->user
              << " (şifre kodlanmış olarak yazıldı; dosyayı yalnız sahibi ve grubu okur)\n";
    // Only a local folder is checked. A missing firm database produces a warning, but the command
    // still exits 0.
    if (!datafolder::isServerAddress(written) && !QFileInfo::exists(firmDatabasePath(written)))
        err() << "Uyarı: " << firmDatabasePath(written)
              << " yok; program açılırken firma listesini bulamayacak.\n";
    return 0;
}

int commandDemo(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Bir firmayı örnek verilerle doldurur: personel (zimmetler ve İSG eğitimleriyle),\n"
        "araçlar, iş tipleri ve son iki yılın iş kartları. Bitiş tarihleri bugüne göre\n"
        "dağıtılır: her hatırlatma listesinde süresi geçmiş, 15 gün ve 30 gün içinde\n"
        "bitecek kayıtlar olur. Hepsi tek işlemde yazılır; hata olursa hiçbiri kalmaz.\n"
        "Personeli, aracı ya da iş kartı olan bir firmaya ancak --ekle ile eklenir."));
    parser.addPositionalArgument(
        QStringLiteral("veri-klasoru"),
        QStringLiteral("FIRMA.FDB'nin bulunduğu veri klasörü ya da sunucu:/yol."));
    const QCommandLineOption code(QStringLiteral("firma-kodu"),
                                  QStringLiteral("Doldurulacak firmanın kodu (varsayılan 01)."),
                                  QStringLiteral("kod"), QStringLiteral("01"));
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QCommandLineOption people(QStringLiteral("personel"),
                                    QStringLiteral("Eklenecek personel sayısı (en çok %1).")
                                        .arg(tr.toString(datafolder::MaxDemoPeople)),
                                    QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption vehicles(QStringLiteral("arac"),
                                      QStringLiteral("Eklenecek araç sayısı (en çok %1).")
                                          .arg(tr.toString(datafolder::MaxDemoVehicles)),
                                      QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption cards(
        QStringLiteral("is-karti"),
        QStringLiteral("Eklenecek iş kartı sayısı, yeni araçlara (en çok %1).")
            .arg(tr.toString(datafolder::MaxDemoJobCards)),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption photos(QStringLiteral("resim"),
                                    QStringLiteral("Resmi olacak personel sayısı."),
                                    QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seed(
        QStringLiteral("tohum"),
        QStringLiteral("Rastgele üreteç tohumu; aynı tohum aynı verileri verir (varsayılan %1).")
            .arg(datafolder::DefaultDemoSeed),
        QStringLiteral("sayi"), QString::number(datafolder::DefaultDemoSeed));
    const QCommandLineOption append(QStringLiteral("ekle"),
                                    QStringLiteral("Firmada kayıt olsa da ekle."));
    parser.addOptions({code, people, vehicles, cards, photos, seed, append});
    const LoginOptions login;
    login.addTo(parser);
    if (const int rc = parse(parser, args, QStringLiteral("demo"), 1); rc >= 0)
        return rc;

    datafolder::DemoSize size;
    // Maps each count option to its DemoSize field, so one loop parses them all and its error
    // names the option's first name.
    const std::pair<const QCommandLineOption *, int *> counts[] = {{&people, &size.people},
                                                                   {&vehicles, &size.vehicles},
                                                                   {&cards, &size.jobCards},
                                                                   {&photos, &size.photos}};
    for (const auto &[option, target] : counts) {
        if (!parseCount(parser.value(*option), target)) {
            err() << "Hata: --" << option->names().front()
                  << " bir sayı olmalı (0 ya da daha büyük), verilen: \"" << parser.value(*option)
                  << "\"\n";
            return ExitUsage;
        }
    }
    bool seedOk = false;
    // toUInt rejects negative values and anything above 4294967295.
    size.seed = parser.value(seed).toUInt(&seedOk);
    if (!seedOk) {
        err() << "Hata: --tohum 0 ile 4294967295 arasında bir sayı olmalı, verilen: \""
              << parser.value(seed) << "\"\n";
        return ExitUsage;
    }
    size.append = parser.isSet(append);
    // Photos alone do not count as something to add; at least one of the other three counts must
    // be non-zero.
    if (size.people + size.vehicles + size.jobCards == 0) {
        err() << "Hata: eklenecek bir şey yok; --personel, --arac ya da --is-karti verin.\n";
        return ExitUsage;
    }
    try {
        // Limits are checked before any database is touched, and a breach is reported as a usage
        // error (exit 2), not a failure.
        datafolder::checkDemoSize(size);
    } catch (const datafolder::Error &e) {
        err() << "Hata: " << e.message() << "\n";
        return ExitUsage;
    }

    const QString dataFolder = parser.positionalArguments().at(0);
    const ServerLogin serverLogin = login.from(parser);
    // Called before companyDatabaseFor and fillDemo open any database.
    fb::Connection::configureLockDirectory(dataFolder);
    const QString companyDb =
        datafolder::companyDatabaseFor(dataFolder, parser.value(code), serverLogin);
    out() << "Örnek veriler ekleniyor: " << companyDb << "\n";
    // Flushed so the target shows before the possibly long fill starts.
    out().flush();
    QElapsedTimer timer;
    timer.start();
    // A CompanyNotEmpty thrown here reaches main and becomes exit code 3.
    const datafolder::DemoResult r = datafolder::fillDemo(companyDb, size, serverLogin);
    out() << "Eklendi (" << seconds(timer.elapsed()) << ", tohum " << size.seed << "):\n"
          << "  Personel          : " << tr.toString(r.people) << " (" << tr.toString(r.photos)
          << " resimli)\n"
          << "  Demirbaş zimmeti  : " << tr.toString(r.fixedAssets) << "\n"
          << "  KKD zimmeti       : " << tr.toString(r.protective) << "\n"
          << "  İSG eğitimi       : " << tr.toString(r.trainings) << "\n"
          << "  Araç              : " << tr.toString(r.vehicles) << "\n"
          << "  İş tipi           : " << tr.toString(r.jobTypes) << "\n"
          << "  İş kartı          : " << tr.toString(r.jobCards) << "\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orv-veri"));
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0.1"));
    // Loads Qt's own Turkish texts, such as the parser's error messages; the translator lives in
    // main and so outlives every command.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QStringList args = QCoreApplication::arguments();
    // With no command, the general help goes to stderr and the exit is a usage error.
    if (args.size() < 2) {
        err() << GeneralHelp;
        return ExitUsage;
    }
    // Removing the command leaves the program path at args.front(), which parse relies on for its
    // help text.
    const QString command = args.takeAt(1);
    if (command == QLatin1String("-h") || command == QLatin1String("--help") ||
        command == QLatin1String("yardim")) {
        out() << GeneralHelp;
        return 0;
    }

    try {
        if (command == QLatin1String("olustur"))
            return commandCreate(args);
        if (command == QLatin1String("ayar"))
            return commandSettings(args);
        if (command == QLatin1String("demo"))
            return commandDemo(args);
    } catch (const datafolder::CompanyNotEmpty &e) {
        // Flushes buffered stdout first so partial output appears before the error line.
        out().flush();
        err() << "Hata: " << e.message() << "\n";
        return ExitAlreadyFilled;
    } catch (const datafolder::Error &e) {
        out().flush();
        err() << "Hata: " << e.message() << "\n";
        return ExitFailure;
    } catch (const std::exception &e) {
        out().flush();
        err() << "Hata: " << QString::fromUtf8(e.what()) << "\n";
        return ExitFailure;
    }
    // Reached only when no command matched; each matching branch returns from inside the try.
    err() << "Hata: bilinmeyen komut \"" << command << "\"\n\n" << GeneralHelp;
    return ExitUsage;
}
