// Demonstration data for one company database: people with their hand-outs
// and trainings, vehicles, job types and two years of job cards.
//
// Everything comes from one seeded generator, so the same seed and sizes give
// the same rows; due dates are placed relative to today so that every
// reminder list (expired, due within 15 days, due within 30 days) has rows.

#include "datafolder.h"
#include "demo_p.h"

#include "data/schema.h"
#include "fb/connection.h"
#include "fb/statement.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace datafolder {

namespace detail {

// Builds ten random digits and then the eleventh. The first digit is 1 to 9, so the number never
// starts with zero, and the digits up to the ninth are free. The tenth and eleventh are worked out
// from those.
QString demoTcNo(QRandomGenerator &rng)
{
    int d[11];
    d[0] = 1 + int(rng.bounded(9));
    for (int i = 1; i < 9; ++i)
        d[i] = int(rng.bounded(10));
    const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
    const int even = d[1] + d[3] + d[5] + d[7];
    // The tenth digit is (7 × sum of the 1st, 3rd, 5th, 7th and 9th digits − sum of the 2nd, 4th,
    // 6th and 8th) mod 10. The extra "+ 10) % 10" keeps it in range when the difference is
    // negative. For example, 1,1,0,0,0,0,0,0,0 gives odd 1 and even 1, so 7 − 1 = 6. A case like 7
    // − 36 = −29 gives C++'s −9, which becomes 1.
    d[9] = ((odd * 7 - even) % 10 + 10) % 10;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i];
    // The eleventh digit is the sum of the first ten digits mod 10. For 123456789 the tenth digit
    // comes out as 5, the ten digits sum to 50, and the full number is 12345678950.
    d[10] = sum % 10;
    QString s;
    for (int v : d)
        s += QChar(u'0' + v);
    return s;
}

// The result is 26 characters: "TR", two check digits, then a 22-digit BBAN. The BBAN is a
// five-digit bank code, a reserve digit of 0 and sixteen random digits.
QString demoIban(QRandomGenerator &rng)
{
    // Bank codes of a few Turkish banks, then the reserve digit and 16 digits.
    static const char *const banks[] = {"00010", "00012", "00015", "00046", "00062",
                                        "00064", "00067", "00111", "00134", "00032"};
    // The bank is picked with equal chance from the list. Its size comes from std::size, so adding
    // entries needs no other change.
    QString bban =
        QString::fromLatin1(banks[rng.bounded(int(std::size(banks)))]) + QLatin1Char('0');
    for (int i = 0; i < 16; ++i)
        bban += QChar(u'0' + int(rng.bounded(10)));
    // ISO 13616: BBAN, then "TR00" with the letters as numbers (T=29, R=27),
    // modulo 97; the check digits are 98 minus that.
    const QString digits = bban + QStringLiteral("292700");
    // Reduces the 28-digit number mod 97 one digit at a time, so no big integer is needed. Each
    // step keeps mod below 97.
    int mod = 0;
    for (QChar c : digits)
        mod = (mod * 10 + (c.unicode() - u'0')) % 97;
    // mod is 0 to 96, so the check value is 2 to 98. The zero padding turns a remainder of 93 into
    // "05".
    return QStringLiteral("TR%1").arg(98 - mod, 2, 10, QLatin1Char('0')) + bban;
}

} // namespace detail

namespace {

// --- Word lists ---------------------------------------------------------------

const char *const MaleNames[] = {
    "Mehmet", "Mustafa", "Ahmet",  "Ali",   "Hüseyin", "Hasan",    "İbrahim",  "İsmail",
    "Osman",  "Yusuf",   "Murat",  "Ömer",  "Ramazan", "Halil",    "Süleyman", "Abdullah",
    "Mahmut", "Recep",   "Salih",  "Fatih", "Kadir",   "Emre",     "Hakan",    "Serkan",
    "Burak",  "Uğur",    "Gökhan", "Şükrü", "Çağlar",  "Ertuğrul", "Oğuz",     "Tolga",
    "Barış",  "Cengiz",  "Volkan", "Kemal", "Özgür",   "Tuncay",   "Doğan",    "Şahin",
    "Cüneyt", "Güven",   "Ümit",   "Tarık", "Onur",    "Sinan",    "Ercan",    "Levent",
    "Yaşar",  "Nihat",   "Bülent", "Çetin", "Gürkan",  "Erkan"};
const char *const FemaleNames[] = {
    "Ayşe",  "Fatma", "Emine",  "Hatice", "Zeynep", "Elif",   "Meryem", "Şerife", "Sultan",
    "Zehra", "Hülya", "Özlem",  "Gülşen", "Esra",   "Merve",  "Büşra",  "Derya",  "Sevgi",
    "Gökçe", "Tuğba", "Şeyma",  "Nurcan", "Dilek",  "Çiğdem", "İpek",   "Ebru",   "Aslı",
    "Pınar", "Burcu", "Yıldız", "Songül", "Öznur",  "Ülkü",   "Nazlı",  "Sibel",  "Gülay"};
const char *const Surnames[] = {
    "Yılmaz", "Kaya",    "Demir",   "Şahin",    "Çelik",   "Yıldız",   "Yıldırım", "Öztürk",
    "Aydın",  "Özdemir", "Arslan",  "Doğan",    "Kılıç",   "Aslan",    "Çetin",    "Kara",
    "Koç",    "Kurt",    "Özkan",   "Şimşek",   "Polat",   "Özcan",    "Korkmaz",  "Çakır",
    "Erdem",  "Yavuz",   "Can",     "Acar",     "Şen",     "Aktaş",    "Güler",    "Yalçın",
    "Güneş",  "Bozkurt", "Bulut",   "Keskin",   "Ünal",    "Turan",    "Gül",      "Özer",
    "Işık",   "Kaplan",  "Avcı",    "Sarı",     "Tekin",   "Taş",      "Köse",     "Yüksel",
    "Ateş",   "Aksoy",   "Uçar",    "Karataş",  "Çınar",   "Tunç",     "Ekinci",   "Akın",
    "Sönmez", "Ergün",   "Başaran", "Gündoğdu", "Türkmen", "Altıntaş", "Kocabaş",  "Akgül",
    "Uysal",  "Karakuş", "Dursun",  "Öğüt",     "Erçetin", "Ağaoğlu",  "Çağlayan", "Dönmez"};

// One province. plateCode is its number in the table, and districts lists the districts address()
// chooses from after picking this city, so a district always matches its city.
struct City
{
    const char *name;
    int plateCode;
    std::initializer_list<const char *> districts;
};
const City Cities[] = {
    {"İstanbul",
     34,
     {"Kadıköy", "Üsküdar", "Pendik", "Esenyurt", "Bağcılar", "Ümraniye", "Şişli", "Beşiktaş",
      "Tuzla", "Kartal", "Başakşehir"}},
    {"Kocaeli", 41, {"İzmit", "Gebze", "Darıca", "Körfez", "Çayırova", "Gölcük"}},
    {"Ankara", 6, {"Çankaya", "Keçiören", "Yenimahalle", "Etimesgut", "Sincan", "Mamak"}},
    {"İzmir", 35, {"Karşıyaka", "Bornova", "Buca", "Çiğli", "Konak", "Torbalı"}},
    {"Bursa", 16, {"Osmangazi", "Nilüfer", "Yıldırım", "İnegöl", "Gemlik"}},
    {"Sakarya", 54, {"Adapazarı", "Serdivan", "Erenler", "Hendek"}},
    {"Tekirdağ", 59, {"Çorlu", "Çerkezköy", "Süleymanpaşa", "Ergene"}},
    {"Antalya", 7, {"Muratpaşa", "Kepez", "Konyaaltı", "Alanya"}},
    {"Konya", 42, {"Selçuklu", "Meram", "Karatay", "Ereğli"}},
    {"Kayseri", 38, {"Melikgazi", "Kocasinan", "Talas"}},
    {"Gaziantep", 27, {"Şahinbey", "Şehitkamil", "Nizip"}},
    {"Eskişehir", 26, {"Odunpazarı", "Tepebaşı"}},
    {"Manisa", 45, {"Yunusemre", "Şehzadeler", "Turgutlu", "Akhisar"}},
    {"Adana", 1, {"Seyhan", "Çukurova", "Yüreğir", "Ceyhan"}},
    {"Mersin", 33, {"Yenişehir", "Mezitli", "Toroslar", "Tarsus"}},
};
// Quarter names that address() puts before " Mah.", chosen with equal chance.
const char *const Quarters[] = {
    "Atatürk",         "Cumhuriyet",  "Fatih",           "Yavuz Selim", "Barbaros",
    "Gazi Osman Paşa", "Mimar Sinan", "Kazım Karabekir", "Çamlık",      "Güzelyalı",
    "Bahçelievler",    "İnönü",       "Hürriyet",        "Esentepe",    "Şirinevler",
    "Yıldıztepe",      "Köprübaşı",   "Gültepe",         "Zafer",       "Mevlana",
    "Fevzi Çakmak",    "Sakarya",     "Yeşilova",        "Çınarlı"};
const char *const Streets[] = {
    "Gül",      "Lale",   "Menekşe",  "Çınar",    "Akasya",  "Papatya",  "Ihlamur", "Zambak",
    "Karanfil", "Nergis", "Söğüt",    "Meşe",     "Manolya", "Okul",     "Cami",    "Pazar",
    "Değirmen", "Köprü",  "Şehitler", "İstiklal", "Gazi",    "Özgürlük", "Bağlar",  "Çeşme"};

// bloodGroup() walks this list and BloodGroupWeights together by index, so the two arrays must
// keep the same length and order. The weights sum to 1000.
const char *const BloodGroups[] = {"A RH +",  "A RH -",  "B RH +", "B RH -",
                                   "AB RH +", "AB RH -", "0 RH +", "0 RH -"};
// Shares in Turkey, per thousand, in the order above.
const int BloodGroupWeights[] = {370, 50, 150, 20, 70, 10, 290, 40};

// Fixed-asset names. insertHandOuts gives each of these a serial number and a quantity of one.
const char *const FixedAssets[] = {
    "Dizüstü Bilgisayar", "Cep Telefonu",        "Tablet",  "Telsiz", "El Terminali",
    "Araç Takip Cihazı",  "Masaüstü Bilgisayar", "Monitör", "Yazıcı", "Araç Anahtarı",
    "Kartvizit Okuyucu",  "Hat (SIM Kart)"};
// Protective gear names. In insertHandOuts, entries containing "Eldiven" or "Tıkac" get a quantity
// of 2 to 12; the others get 1.
const char *const ProtectiveGear[] = {
    "Baret",           "İş Ayakkabısı", "Reflektörlü Yelek", "İş Eldiveni",
    "Koruyucu Gözlük", "Kulak Tıkacı",  "Toz Maskesi",       "Paraşüt Tipi Emniyet Kemeri",
    "Yağmurluk",       "Kışlık Mont",   "İş Tulumu"};
// One kind of training. validDays is how long a certificate lasts. insertPeople uses it both to
// set the taken date before the end date and to cap how far ahead a "later" end date may lie.
struct Training
{
    const char *name;
    int validDays;
};
// Every person gets zero to three of these eight trainings, with no kind repeated.
const Training Trainings[] = {{"Temel İSG Eğitimi", 365},
                              {"Yangın Eğitimi", 365},
                              {"İlk Yardım Eğitimi", 1095},
                              {"Yüksekte Çalışma Eğitimi", 365},
                              {"Defansif Sürüş Eğitimi", 730},
                              {"Tehlikeli Madde (ADR) Eğitimi", 1825},
                              {"Forklift Operatörlüğü Eğitimi", 730},
                              {"Acil Durum Tatbikatı", 365}};

// One job type. weight is its share in pickJobType, and minKm to maxKm is the inclusive range of
// distances one card of this type may cover.
struct JobType
{
    const char *name;
    int weight;
    int minKm;
    int maxKm;
};
// The weights add up to 100, so each weight is the percentage of job cards of that type; for
// example, "Şehir içi dağıtım" gets 24%.
const JobType JobTypes[] = {{"Sevkiyat", 22, 40, 300},
                            {"Servis", 14, 20, 120},
                            {"Bakım", 4, 5, 40},
                            {"Şehir içi dağıtım", 24, 30, 180},
                            {"Şehirlerarası nakliye", 8, 250, 900},
                            {"Personel taşıma", 10, 30, 120},
                            {"Müşteri ziyareti", 8, 15, 200},
                            {"Yakıt ikmali", 3, 3, 20},
                            {"Muayene", 1, 5, 40},
                            {"Evrak teslimi", 3, 5, 60},
                            {"Depo transferi", 3, 20, 150}};
// Descriptions for about 35% of job cards, picked by index in planJobCards and turned into text in
// insertJobCards.
const char *const JobNotes[] = {
    "Sabah vardiyası",   "Akşam vardiyası",       "Acil teslimat",      "Fatura teslimi",
    "İade ürün toplama", "Gebze depoya aktarma",  "Lastik değişimi",    "Yağ değişimi",
    "Klima arızası",     "Müşteri randevulu",     "Hafta sonu mesaisi", "Numune teslimi",
    "Şantiye malzemesi", "Banka ve noter işleri", "Yedek parça alımı"};

// heavy marks trucks and buses. It gives them a 20,000 km maintenance period and puts them in the
// "Ağır Vasıta" group, whatever their type text says.
struct Model
{
    const char *make;
    const char *model;
    const char *type;
    bool heavy;
};
const Model Models[] = {{"Ford", "Transit", "Panelvan", false},
                        {"Ford", "Transit Custom", "Panelvan", false},
                        {"Ford", "Transit Courier", "Kamyonet", false},
                        {"Ford", "Ranger", "Pikap", false},
                        {"Fiat", "Doblo", "Kamyonet", false},
                        {"Fiat", "Fiorino", "Kamyonet", false},
                        {"Fiat", "Egea", "Otomobil", false},
                        {"Renault", "Clio", "Otomobil", false},
                        {"Renault", "Megane", "Otomobil", false},
                        {"Renault", "Kangoo", "Kamyonet", false},
                        {"Renault", "Master", "Panelvan", false},
                        {"Mercedes-Benz", "Sprinter", "Minibüs", false},
                        {"Mercedes-Benz", "Vito", "Panelvan", false},
                        {"Isuzu", "NPR", "Kamyon", true},
                        {"Isuzu", "D-Max", "Pikap", false},
                        {"Toyota", "Hilux", "Pikap", false},
                        {"Toyota", "Corolla", "Otomobil", false},
                        {"Volkswagen", "Caddy", "Kamyonet", false},
                        {"Volkswagen", "Crafter", "Panelvan", false},
                        {"Volkswagen", "Transporter", "Minibüs", false},
                        {"Hyundai", "H350", "Minibüs", false},
                        {"Iveco", "Daily", "Kamyonet", false},
                        {"Mitsubishi", "Canter", "Kamyon", true},
                        {"Otokar", "Sultan", "Midibüs", true},
                        {"Dacia", "Duster", "Arazi", false},
                        {"Peugeot", "Partner", "Kamyonet", false},
                        {"Citroen", "Berlingo", "Kamyonet", false}};
// Owning institution for a vehicle row, chosen with equal chance.
const char *const Institutions[] = {"Merkez Ofis",           "Gebze Depo",
                                    "Ankara Şube",           "İzmir Şube",
                                    "Bursa Bölge Müdürlüğü", "Tuzla Organize Sanayi",
                                    "Kartal Belediyesi",     "Devlet Hastanesi",
                                    "Çorlu Fabrika"};
// Unit a vehicle belongs to, chosen with equal chance.
const char *const Units[] = {"Lojistik",   "Satış",           "Teknik Servis", "İdari İşler",
                             "Sevkiyat",   "Personel Taşıma", "Bakım Onarım",  "Depo",
                             "Satın Alma", "Üretim"};
// A note that about one vehicle in five gets.
const char *const VehicleNotes[] = {"Yedek anahtar muhasebede.",
                                    "Kış lastiği takılı.",
                                    "Sağ arka kapıda çizik var.",
                                    "Kiralık araç.",
                                    "LPG'li.",
                                    "Araç takip cihazı takılı.",
                                    "Klima gazı yenilendi."};
const char PlateLetters[] = "ABCDEFGHIJKLMNOPRSTUVYZ"; // no Ç, Ğ, İ, Ö, Ş, Ü, Q, W, X

// --- Random helpers -------------------------------------------------------------

class Rng
{
public:
    // All demonstration values are drawn from this one generator, in a fixed order of calls. Any
    // new draw added earlier in a step changes every value after it for the same seed.
    explicit Rng(quint32 seed) : m_g(seed) {}
    // Lends the raw generator to the detail functions, so their draws stay in the same sequence.
    QRandomGenerator &generator() { return m_g; }
    // lo..hi, both included.
    int between(int lo, int hi) { return lo + int(m_g.bounded(quint32(hi - lo) + 1)); }
    double real() { return m_g.generateDouble(); }
    // True with probability p: chance(0.3) is true for about three draws in ten.
    bool chance(double p) { return real() < p; }
    // Returns a reference into the array, so callers such as planVehicles can keep a pointer to
    // the chosen entry.
    template <typename T, size_t N> const T &pick(const T (&items)[N])
    {
        return items[m_g.bounded(quint32(N))];
    }
    // Picks one UTF-8 entry with equal chance and converts it to a QString.
    QString word(const char *const *items, size_t n)
    {
        return QString::fromUtf8(items[m_g.bounded(quint32(n))]);
    }
    template <size_t N> QString word(const char *const (&items)[N]) { return word(items, N); }
    // Returns n random decimal digits and keeps leading zeros: digits(3) can return "007".
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + int(m_g.bounded(10)));
        return s;
    }
    // Fisher–Yates shuffle. Going from the back, each position is swapped with a random position
    // at or before it, so every order is equally likely.
    template <typename T> void shuffle(std::vector<T> &v)
    {
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[m_g.bounded(quint32(i))]);
    }

private:
    QRandomGenerator m_g;
};

// --- Due dates ------------------------------------------------------------------

enum class Due { Expired, Within15, Within30, Later };

// Due classes for n rows in fixed shares (about 10% expired, 12% due within 15
// days, 10% due in 16 to 30 days, the rest later), at least one of each of the
// first three when n >= 3, in random order.
std::vector<Due> spreadDue(int n, Rng &rng)
{
    // Callers read the result by index (rank, vehicle, training), so it must hold exactly n
    // entries.
    std::vector<Due> v;
    v.reserve(size_t(n));
    if (n >= 3) {
        // Integer percentages, raised to at least one. For n = 25 this gives 2 expired, 3 within
        // 15 days and 2 within 30 days.
        const int expired = std::max(1, n * 10 / 100);
        const int within15 = std::max(1, n * 12 / 100);
        const int within30 = std::max(1, n * 10 / 100);
        v.insert(v.end(), size_t(expired), Due::Expired);
        v.insert(v.end(), size_t(within15), Due::Within15);
        v.insert(v.end(), size_t(within30), Due::Within30);
    }
    // Every remaining slot draws any of the four classes with equal chance. So the first three
    // classes end up larger than their floors, and n < 3 gets purely random classes.
    while (int(v.size()) < n)
        v.push_back(Due(rng.between(0, 3)));
    // The shuffle spreads the guaranteed rows, which would otherwise sit at the front, so the
    // first people or vehicles do not all come out expired.
    rng.shuffle(v);
    return v;
}

// A date of that class; "later" dates lie at most laterMax days ahead.
QDate dueDate(Due due, Rng &rng, const QDate &today, int laterMax)
{
    // Every range includes both ends and is counted from today. Expired is 1 to 180 days ago,
    // Within15 is today to 15 days ahead, and Within30 is 16 to 30 days ahead.
    switch (due) {
    case Due::Expired:
        return today.addDays(-rng.between(1, 180));
    case Due::Within15:
        return today.addDays(rng.between(0, 15));
    case Due::Within30:
        return today.addDays(rng.between(16, 30));
    case Due::Later:
        break;
    }
    // Later dates start the day after the 30-day window. With laterMax 364 they fall 31 to 364
    // days ahead. A laterMax below 31 still gives exactly 31.
    return today.addDays(rng.between(31, std::max(31, laterMax)));
}

// --- Plans kept between the steps -------------------------------------------

struct Vehicle
{
    // Unique among the company's existing plates and the plates planned in this run.
    QString plate;
    // Points into the static Models table, so it stays valid for the whole run.
    const Model *model = nullptr;
    int year = 0;
    int startKm = 0; // odometer two years ago
    int endKm = 0;   // after the last job card
    // Number of job cards this vehicle gets, set by planJobCards.
    int cards = 0;
    int driver = -1; // index into the driver names: the vehicle's usual driver
};

struct Card
{
    // For example, 1440 × 3 + 600 is the fourth day of the period at 10:00.
    qint64 departure; // minutes since the first day of the period
    qint64 arrival;   // -1 while the vehicle is still out
    int vehicle;
    int kmOut;
    int kmIn; // -1 while the vehicle is still out
    // Index into JobTypes.
    int jobType;
    int driver; // -1: nobody to name
    int note;   // -1: no description
};

// The result has the form "34 AB 1234". The code is zero-padded to two digits, so code 6 gives
// "06".
QString plateNumber(Rng &rng)
{
    // Half the fleet from the firm's own region, the rest from anywhere.
    static const int home[] = {34, 34, 34, 41, 41, 16, 6, 35, 54, 59};
    // Codes in the home list are drawn with equal chance, so 34 appears three times out of ten.
    const int code = rng.chance(0.55) ? rng.pick(home) : rng.between(1, 81);
    auto letters = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QLatin1Char(PlateLetters[rng.between(0, int(sizeof PlateLetters) - 2)]);
        return s;
    };
    QString middle;
    QString number;
    // One of five letter/number layouts, each with equal chance: one letter and four digits, two
    // letters and three or four digits, or three letters and two or three digits.
    switch (rng.between(0, 4)) {
    case 0:
        middle = letters(1);
        number = QString::number(rng.between(1000, 9999));
        break;
    case 1:
        middle = letters(2);
        number = QString::number(rng.between(100, 999));
        break;
    case 2:
        middle = letters(2);
        number = QString::number(rng.between(1000, 9999));
        break;
    case 3:
        middle = letters(3);
        number = QString::number(rng.between(10, 99));
        break;
    default:
        middle = letters(3);
        number = QString::number(rng.between(100, 999));
        break;
    }
    return QStringLiteral("%1 %2 %3").arg(code, 2, 10, QLatin1Char('0')).arg(middle, number);
}

// The result looks like "0532 123 45 67". The prefix comes from the mobile-operator list and is
// followed by seven random digits.
QString phoneNumber(Rng &rng)
{
    static const int operators[] = {530, 531, 532, 533, 535, 536, 537, 538, 539, 541, 542, 543,
                                    544, 545, 546, 549, 501, 505, 506, 507, 551, 552, 553, 555};
    return QStringLiteral("0%1 %2 %3 %4")
        .arg(rng.pick(operators))
        .arg(rng.digits(3), rng.digits(2), rng.digits(2));
}

QString personName(Rng &rng)
{
    // About 30% women. Both first names come from the same list as the chosen sex.
    const bool female = rng.chance(0.3);
    QString first = female ? rng.word(FemaleNames) : rng.word(MaleNames);
    if (rng.chance(0.12)) {
        const QString second = female ? rng.word(FemaleNames) : rng.word(MaleNames);
        // If the second name repeats the first, it is dropped and the person keeps a single first
        // name.
        if (second != first)
            first += QLatin1Char(' ') + second;
    }
    return first + QLatin1Char(' ') + rng.word(Surnames);
}

// The result looks like "Zafer Mah. Gül Sk. No: 12 D: 3 Kadıköy / İstanbul". There is a 70% chance
// of "Sk." over "Cad." and a 70% chance of a flat number.
QString address(Rng &rng)
{
    const City &city = rng.pick(Cities);
    // The district index is drawn within the chosen city's own list, so its bounds depend on that
    // city.
    const int d = rng.between(0, int(city.districts.size()) - 1);
    QString s = rng.word(Quarters) + QStringLiteral(" Mah. ") + rng.word(Streets) +
                (rng.chance(0.7) ? QStringLiteral(" Sk. No: ") : QStringLiteral(" Cad. No: ")) +
                QString::number(rng.between(1, 140));
    if (rng.chance(0.7))
        s += QStringLiteral(" D: ") + QString::number(rng.between(1, 24));
    return s + QLatin1Char(' ') + QString::fromUtf8(city.districts.begin()[d]) +
           QStringLiteral(" / ") + QString::fromUtf8(city.name);
}

QString bloodGroup(Rng &rng)
{
    // Walks the weights from the front. r = 400 passes the first weight (370), leaves 30, and
    // stops at "A RH -", whose weight is 50.
    int r = rng.between(0, 999);
    for (size_t i = 0; i < std::size(BloodGroups); ++i) {
        if (r < BloodGroupWeights[i])
            return QString::fromLatin1(BloodGroups[i]);
        r -= BloodGroupWeights[i];
    }
    // Reached only if the weights summed to less than 1000.
    return QString::fromLatin1(BloodGroups[0]);
}

// Returns a JobTypes index by weighted choice. r = 37 drops 22, then 14, leaves 1, and stops at
// "Bakım" (index 2).
int pickJobType(Rng &rng)
{
    int total = 0;
    for (const JobType &t : JobTypes)
        total += t.weight;
    int r = rng.between(0, total - 1);
    for (size_t i = 0; i < std::size(JobTypes); ++i) {
        if (r < JobTypes[i].weight)
            return int(i);
        r -= JobTypes[i].weight;
    }
    return 0;
}

// The first id of a block of n ids drawn at once from a generator.
qint64 reserveIds(fb::Connection &c, fb::Transaction &t, const char *generator, int n)
{
    // No generator call is made for an empty block. The 0 returned is never used, because callers
    // then insert nothing.
    if (n <= 0)
        return 0;
    // Takes the value the generator returns after a step of n as the last id of the block. A
    // returned 105 for n = 5 gives the ids 101 to 105.
    return c.generatorValue(t, QString::fromLatin1(generator), n) - n + 1;
}

QVariant dateOrNull(const QDate &d)
{
    // Turns an invalid date into a NULL parameter, not a stored invalid date.
    return d.isValid() ? QVariant(d) : QVariant();
}

// --- The steps ------------------------------------------------------------------

class DemoFiller
{
public:
    // Fixes today and the current time once, so every step measures dates and minutes from the
    // same moment.
    DemoFiller(fb::Connection &c, fb::Transaction &t, const DemoSize &size)
        : m_c(c), m_t(t), m_size(size), m_rng(size.seed), m_today(QDate::currentDate())
    {
        const QTime now = QTime::currentTime();
        // The job-card period starts at midnight 730 days ago.
        m_periodStart = m_today.addDays(-730);
        // Minutes from the start of the period to now. At 09:30 this is 730 × 1440 + 570 =
        // 1,051,770.
        m_nowMinute = qint64(730) * 1440 + now.msecsSinceStartOfDay() / 60000;
    }

    // The order of the steps matters. The emptiness check comes before any insert. Existing plates
    // and TC numbers are loaded before new ones are drawn. Vehicles are planned before people so
    // drivers can be given plates. People come before job cards, which need the driver names. Job
    // cards come before vehicles, because planning them sets the final odometer that the
    // maintenance km are worked out from.
    DemoResult run()
    {
        checkEmpty();
        loadExisting();
        planVehicles();
        insertPeople();
        insertJobTypes();
        insertJobCards();
        insertVehicles();
        return m_result;
    }

private:
    // The table name is concatenated into the SQL text. It is only called with fixed names.
    qint64 count(const QString &table)
    {
        fb::Statement s(m_c, m_t, QStringLiteral("SELECT COUNT(*) FROM ") + table);
        s.open();
        s.fetch();
        return s.value(0).toLongLong();
    }

    void checkEmpty()
    {
        // In append mode, demonstration rows may be added on top of existing data.
        if (m_size.append)
            return;
        const qint64 people = count(QStringLiteral("PERSONEL"));
        const qint64 vehicles = count(QStringLiteral("ARAC"));
        const qint64 cards = count(QStringLiteral("ARAC_HAREKET"));
        // Any person, vehicle or job card already present stops the run before anything is
        // written.
        if (people + vehicles + cards > 0)
            throw CompanyNotEmpty(
                QStringLiteral("Firmada zaten kayıt var (%1 personel, %2 araç, %3 iş "
                               "kartı); örnek veriler iki kez eklenmez. Yine de eklemek "
                               "için --ekle verin.")
                    .arg(people)
                    .arg(vehicles)
                    .arg(cards));
    }

    // Reads the first column of every row as text.
    QStringList column(const QString &sql)
    {
        QStringList out;
        fb::Statement s(m_c, m_t, sql);
        s.open();
        while (s.fetch())
            out << s.value(0).toString();
        return out;
    }

    // The sets are filled with existing values, so the do/while loops in planVehicles and
    // insertPeople never repeat a plate or TC number already in the database.
    void loadExisting()
    {
        const QStringList plates = column(QStringLiteral("SELECT PLAKA FROM ARAC"));
        m_plates = QSet<QString>(plates.cbegin(), plates.cend());
        const QStringList tcs = column(QStringLiteral("SELECT TCNO FROM PERSONEL"));
        m_tcNumbers = QSet<QString>(tcs.cbegin(), tcs.cend());
    }

    void planVehicles()
    {
        // All ages are counted in calendar years against the current year.
        const int year = m_today.year();
        m_vehicles.resize(size_t(m_size.vehicles));
        for (Vehicle &v : m_vehicles) {
            // Draws again until the plate is new. It is then added to the set, so later vehicles
            // in the same run cannot take it either.
            do
                v.plate = plateNumber(m_rng);
            while (m_plates.contains(v.plate));
            m_plates.insert(v.plate);
            v.model = &m_rng.pick(Models);
            // Younger vehicles are more common in a working fleet.
            v.year = year - std::min(m_rng.between(0, 15), m_rng.between(0, 15));
            // Years the vehicle was driven before the two-year period began. Only these years add
            // to the starting odometer.
            const int olderThanPeriod = std::max(0, year - v.year - 2);
            // A vehicle that is five years old gets three years of 12,000 to 30,000 km each, plus
            // up to 9,000 km.
            v.startKm = olderThanPeriod * m_rng.between(12000, 30000) + m_rng.between(0, 9000);
            // endKm starts equal to startKm and is raised by planJobCards as cards are laid out.
            v.endKm = v.startKm;
        }
    }

    void insertPeople()
    {
        // With no people to add, no driver names come from here, and insertJobCards falls back to
        // existing staff.
        const int n = m_size.people;
        if (n == 0)
            return;
        // Drivers (with licence, psychotechnical test and SRC dates) are most
        // of the staff; the first ones are the usual drivers of the vehicles.
        const int drivers = std::max(std::min(n, 3), int(std::lround(n * 0.6)));
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        // The first drivers entries of the shuffled order become drivers. Their position there is
        // their rank.
        m_rng.shuffle(order);
        std::vector<int> driverRank(size_t(n), -1); // rank among drivers, or -1
        // Driver ranks below the vehicle count later become the usual drivers of the vehicle with
        // the same index.
        for (int k = 0; k < drivers; ++k)
            driverRank[size_t(order[size_t(k)])] = k;
        // A second, separate shuffle picks who gets a photo, so photos do not follow the driver
        // ranks.
        m_rng.shuffle(order);
        std::vector<bool> photo(size_t(n), false);
        // checkDemoSize guarantees photos ≤ people, so k stays inside order.
        for (int k = 0; k < m_size.photos; ++k)
            photo[size_t(order[size_t(k)])] = true;

        // One spread per document type over the drivers, read by rank. Each document's reminder
        // list gets its own mix of expired and due rows.
        const std::vector<Due> licence = spreadDue(drivers, m_rng);
        const std::vector<Due> digital = spreadDue(drivers, m_rng);
        const std::vector<Due> psycho = spreadDue(drivers, m_rng);
        const std::vector<Due> src = spreadDue(drivers, m_rng);

        // Trainings per person, chosen first so that their due dates can be
        // spread over all of them.
        std::vector<std::vector<int>> trainings(static_cast<size_t>(n));
        int trainingCount = 0;
        for (auto &list : trainings) {
            std::vector<int> kinds(std::size(Trainings));
            for (size_t k = 0; k < kinds.size(); ++k)
                kinds[k] = int(k);
            m_rng.shuffle(kinds);
            // Zero to three distinct training kinds per person. The min keeps the count within the
            // size of the Trainings table.
            const int m = std::min(int(kinds.size()), m_rng.between(0, 3));
            list.assign(kinds.begin(), kinds.begin() + m);
            trainingCount += m;
        }
        // One spread over every training row of the run, consumed in insert order through
        // trainingIndex.
        const std::vector<Due> trainingDue = spreadDue(trainingCount, m_rng);

        // Each statement is prepared once and run once per row with new parameters.
        fb::Statement person(
            m_c, m_t,
            QStringLiteral("INSERT INTO PERSONEL (ID, ADI_SOYADI, TCNO, GIRIS_TARIH, TELEFON, "
                           "PLAKA, IBAN, KAN_GRUBU, ADRES, RESIM, EHLIYET, DIJITAL_EHLIYET, "
                           "PSIKOTEKNIK, SRC, DOGUM_TARIHI) VALUES (:ID, :ADI_SOYADI, :TCNO, "
                           ":GIRIS_TARIH, :TELEFON, :PLAKA, :IBAN, :KAN_GRUBU, :ADRES, :RESIM, "
                           ":EHLIYET, :DIJITAL_EHLIYET, :PSIKOTEKNIK, :SRC, :DOGUM_TARIHI)"));
        const QString handOutSql = QStringLiteral(
            "INSERT INTO %1 (ID, PERSONEL_ID, MALZEME, SERI_NO, VERILIS_TARIHI, MIKTAR) "
            "VALUES (:ID, :PERSONEL_ID, :MALZEME, :SERI_NO, :VERILIS_TARIHI, :MIKTAR)");
        fb::Statement asset(m_c, m_t, handOutSql.arg(QStringLiteral("DEMIRBAS_ZIMMET")));
        fb::Statement gear(m_c, m_t, handOutSql.arg(QStringLiteral("KKD_ZIMMET")));
        fb::Statement training(
            m_c, m_t,
            QStringLiteral("INSERT INTO ISG (ID, PERSONEL_ID, EGITIM_TURU, ALDIGI_TARIH, "
                           "BITIS_TARIHI) VALUES (:ID, :PERSONEL_ID, :EGITIM_TURU, "
                           ":ALDIGI_TARIH, :BITIS_TARIHI)"));

        // Ids are reserved in one block per table and handed out by counting up, not fetched row
        // by row.
        qint64 personId = reserveIds(m_c, m_t, "GEN_PERSONEL_ID", n);
        qint64 trainingId = reserveIds(m_c, m_t, "GEN_ISG_ID", trainingCount);
        int trainingIndex = 0;

        for (int i = 0; i < n; ++i, ++personId) {
            const QString name = personName(m_rng);
            QString tc;
            // Redraws until the number is new both in the database and in this run.
            do
                tc = detail::demoTcNo(m_rng.generator());
            while (m_tcNumbers.contains(tc));
            m_tcNumbers.insert(tc);

            // Born between about 20 and 62 years ago.
            const QDate born = m_today.addDays(-m_rng.between(20 * 365, 62 * 365));
            // Hired no earlier than age 18 and no earlier than 20 years ago. A person born 30
            // years ago has an earliest hire date 12 years back.
            const QDate earliestHire = std::max(born.addYears(18), m_today.addYears(-20));
            const int hireSpan = std::max(8, int(earliestHire.daysTo(m_today)));
            // Hired at least about a week before today. The floor of 8 days keeps the upper bound
            // of between() above its lower bound.
            const QDate hired = earliestHire.addDays(m_rng.between(0, hireSpan - 7));

            const int rank = driverRank[size_t(i)];
            QString plate;
            if (rank >= 0) {
                // Every driver's name is listed in person order. Job cards name drivers by their
                // index in this list.
                m_driverNames << name;
                if (rank < int(m_vehicles.size())) {
                    plate = m_vehicles[size_t(rank)].plate;
                    // Links the vehicle to the list index of the name just appended.
                    m_vehicles[size_t(rank)].driver = int(m_driverNames.size()) - 1;
                }
            }

            person.setParameter(QStringLiteral("ID"), personId);
            person.setParameter(QStringLiteral("ADI_SOYADI"), name);
            person.setParameter(QStringLiteral("TCNO"), tc);
            person.setParameter(QStringLiteral("GIRIS_TARIH"), hired);
            person.setParameter(QStringLiteral("TELEFON"), phoneNumber(m_rng));
            person.setParameter(QStringLiteral("PLAKA"), plate.isEmpty() ? QVariant() : plate);
            person.setParameter(QStringLiteral("IBAN"), detail::demoIban(m_rng.generator()));
            person.setParameter(QStringLiteral("KAN_GRUBU"), bloodGroup(m_rng));
            person.setParameter(QStringLiteral("ADRES"), address(m_rng));
            // Only people chosen for a photo get one. The seed mixes the run seed with the
            // person's index, so each person in a run gets a different picture.
            person.setParameter(QStringLiteral("RESIM"),
                                photo[size_t(i)]
                                    ? QVariant(detail::demoPhoto(m_size.seed * 7919u + quint32(i)))
                                    : QVariant());
            // Non-drivers get NULL for all four documents and draw no random numbers for them.
            const bool driver = rank >= 0;
            auto doc = [&](const std::vector<Due> &due, int laterMax) {
                return driver ? dateOrNull(dueDate(due[size_t(rank)], m_rng, m_today, laterMax))
                              : QVariant();
            };
            // Licence and digital licence dates may lie up to ten years ahead. Psychotechnical and
            // SRC dates may lie up to five years ahead.
            person.setParameter(QStringLiteral("EHLIYET"), doc(licence, 3650));
            person.setParameter(QStringLiteral("DIJITAL_EHLIYET"), doc(digital, 3650));
            person.setParameter(QStringLiteral("PSIKOTEKNIK"), doc(psycho, 1825));
            person.setParameter(QStringLiteral("SRC"), doc(src, 1825));
            person.setParameter(QStringLiteral("DOGUM_TARIHI"), born);
            person.execute();
            // The counters report what was inserted and are returned by run().
            ++m_result.people;
            if (photo[size_t(i)])
                ++m_result.photos;

            // Fixed assets for about half, protective gear for most.
            if (m_rng.chance(0.55))
                m_result.fixedAssets +=
                    insertHandOuts(asset, "GEN_DEMIRBAS_ZIMMET_ID", personId, hired, FixedAssets,
                                   std::size(FixedAssets), m_rng.between(1, 3), true);
            if (m_rng.chance(0.8))
                m_result.protective +=
                    insertHandOuts(gear, "GEN_KKD_ZIMMET_ID", personId, hired, ProtectiveGear,
                                   std::size(ProtectiveGear), m_rng.between(1, 5), false);

            // trainingIndex runs across all people, so each training row takes the next class from
            // trainingDue.
            for (int kind : trainings[size_t(i)]) {
                const Training &tr = Trainings[kind];
                // A training is valid for validDays from the day it was taken,
                // which is never in the future.
                const QDate ends =
                    dueDate(trainingDue[size_t(trainingIndex++)], m_rng, m_today, tr.validDays - 1);
                training.setParameter(QStringLiteral("ID"), trainingId++);
                training.setParameter(QStringLiteral("PERSONEL_ID"), personId);
                training.setParameter(QStringLiteral("EGITIM_TURU"), QString::fromUtf8(tr.name));
                training.setParameter(QStringLiteral("ALDIGI_TARIH"), ends.addDays(-tr.validDays));
                training.setParameter(QStringLiteral("BITIS_TARIHI"), ends);
                training.execute();
                ++m_result.trainings;
            }
        }
    }

    // Inserts m distinct items, or fewer if the list is shorter, for one person, and returns how
    // many rows were written.
    int insertHandOuts(fb::Statement &s, const char *generator, qint64 personId, const QDate &hired,
                       const char *const *items, size_t itemCount, int m, bool serialNumbers)
    {
        std::vector<int> kinds(itemCount);
        for (size_t k = 0; k < itemCount; ++k)
            kinds[k] = int(k);
        // Taking the first m entries of a shuffled index list keeps items from repeating for one
        // person.
        m_rng.shuffle(kinds);
        m = std::min(m, int(itemCount));
        qint64 id = reserveIds(m_c, m_t, generator, m);
        // Hand-out dates run from the hire day to today, both included. The max guards against a
        // hire day after today.
        const int span = std::max(0, int(hired.daysTo(m_today)));
        for (int k = 0; k < m; ++k) {
            const QString item = QString::fromUtf8(items[kinds[size_t(k)]]);
            QVariant serial;
            // Fixed assets always get an "SN" serial: two digits, a plate letter and seven digits.
            // Other items get a "LOT-" number 30% of the time and NULL otherwise.
            if (serialNumbers)
                serial = QStringLiteral("SN") + QString::number(m_rng.between(10, 99)) +
                         QLatin1Char(PlateLetters[m_rng.between(0, 22)]) + m_rng.digits(7);
            else if (m_rng.chance(0.3))
                serial = QStringLiteral("LOT-") + m_rng.digits(5);
            const bool pairs =
                item.contains(QStringLiteral("Eldiven")) || item.contains(QStringLiteral("Tıkac"));
            s.setParameter(QStringLiteral("ID"), id++);
            s.setParameter(QStringLiteral("PERSONEL_ID"), personId);
            s.setParameter(QStringLiteral("MALZEME"), item);
            s.setParameter(QStringLiteral("SERI_NO"), serial);
            s.setParameter(QStringLiteral("VERILIS_TARIHI"), hired.addDays(m_rng.between(0, span)));
            // The quantity is bound as text.
            s.setParameter(QStringLiteral("MIKTAR"),
                           QString::number(pairs ? m_rng.between(2, 12) : 1));
            s.execute();
        }
        return m;
    }

    void insertJobTypes()
    {
        // The comparison is exact and case-sensitive, so only names not already present are added.
        // Repeated append runs do not duplicate job types.
        const QStringList existing = column(QStringLiteral("SELECT IS_TIPI_TANIM FROM IS_TIPI"));
        QStringList missing;
        for (const JobType &t : JobTypes)
            if (!existing.contains(QString::fromUtf8(t.name)))
                missing << QString::fromUtf8(t.name);
        fb::Statement s(m_c, m_t,
                        QStringLiteral("INSERT INTO IS_TIPI (ID, IS_TIPI_TANIM) VALUES (:ID, "
                                       ":IS_TIPI_TANIM)"));
        // The id block is sized to the missing names only. With none missing, no generator step is
        // taken.
        qint64 id = reserveIds(m_c, m_t, "GEN_IS_TIPI_ID", int(missing.size()));
        for (const QString &name : missing) {
            s.setParameter(QStringLiteral("ID"), id++);
            s.setParameter(QStringLiteral("IS_TIPI_TANIM"), name);
            s.execute();
            ++m_result.jobTypes;
        }
    }

    // Each vehicle's cards are laid in consecutive time slots over the two
    // years, so a vehicle is never out twice at once and its odometer only
    // grows; between two cards it is sometimes driven a little off the books.
    std::vector<Card> planJobCards()
    {
        // Cards are built per vehicle and sorted by departure at the end.
        std::vector<Card> cards;
        const int total = m_size.jobCards;
        const int nv = int(m_vehicles.size());
        if (total == 0 || nv == 0)
            return cards;
        cards.reserve(size_t(total));

        // Busy and quiet vehicles: shares by weight, rounded by largest remainder.
        std::vector<double> weight(static_cast<size_t>(nv));
        double sum = 0;
        for (double &w : weight)
            sum += (w = 0.4 + 1.6 * m_rng.real());
        std::vector<std::pair<double, int>> remainders;
        int given = 0;
        for (int v = 0; v < nv; ++v) {
            // This vehicle's exact share of the total. The floors are handed out first.
            const double exact = total * weight[size_t(v)] / sum;
            m_vehicles[size_t(v)].cards = int(exact);
            given += int(exact);
            remainders.push_back({exact - int(exact), v});
        }
        // The cards left after the floors go one each to the largest fractional parts. Shares of
        // 3.6, 3.3 and 3.1 out of 10 become 4, 3 and 3.
        std::sort(remainders.begin(), remainders.end(),
                  [](const auto &a, const auto &b) { return a.first > b.first; });
        // Fewer than nv cards are left, so k stays below nv. The modulo only keeps the index in
        // range.
        for (int k = 0; given < total; ++k, ++given)
            ++m_vehicles[size_t(remainders[size_t(k % nv)].second)].cards;

        const int drivers = int(m_driverNames.size());
        for (int v = 0; v < nv; ++v) {
            Vehicle &veh = m_vehicles[size_t(v)];
            const int k = veh.cards;
            if (k == 0)
                continue;
            // The whole period up to now is cut into k equal slots, one card per slot. With 100
            // cards, each slot is about 10,518 minutes, a little over seven days.
            const double slot = double(m_nowMinute) / k;
            int km = veh.startKm;
            for (int j = 0; j < k; ++j) {
                const qint64 slotStart = qint64(j * slot);
                const qint64 slotEnd = qint64((j + 1) * slot);
                // Departure falls within the first 40% of the slot, which leaves most of the slot
                // for the trip.
                qint64 dep = slotStart + qint64(m_rng.real() * 0.4 * slot);
                if (slot >= 2 * 1440) { // room enough: leave in working hours
                    // Moves departure to a time between 06:00 and 18:00 on that day. If that lands
                    // before the slot starts, it moves to the next day, which two days of slot can
                    // hold.
                    dep = dep / 1440 * 1440 + m_rng.between(6 * 60, 18 * 60);
                    if (dep < slotStart)
                        dep += 1440;
                }
                // The vehicle must be back at least ten minutes before its next slot opens.
                const qint64 room = std::max<qint64>(0, slotEnd - dep - 10);

                Card c;
                c.vehicle = v;
                c.jobType = pickJobType(m_rng);
                const JobType &type = JobTypes[c.jobType];
                int distance = m_rng.between(type.minKm, type.maxKm);
                const int speed = m_rng.between(35, 70); // km/h including traffic
                const int stops = m_rng.between(10, 120);
                // Driving minutes plus 10 to 120 minutes of stops. 120 km at 60 km/h with 30
                // minutes of stops is 150 minutes.
                qint64 duration = qint64(distance) * 60 / speed + stops;
                // If the trip does not fit, it is cut to the room left. The distance shrinks to
                // 70% of what could be driven in that time at the drawn speed, and never below 1
                // km.
                if (duration > room) {
                    duration = room;
                    distance = std::max(1, int(room * speed / 60 * 0.7));
                }
                // Off-the-book km are added before departure, so kmOut of this card can be above
                // kmIn of the previous one.
                if (m_rng.chance(0.15))
                    km += m_rng.between(1, 40);
                c.departure = dep;
                c.kmOut = km;
                // The newest card of a vehicle that left today may still be open.
                if (j == k - 1 && m_nowMinute - dep < 1440 && m_rng.chance(0.5)) {
                    c.arrival = -1;
                    c.kmIn = -1;
                } else {
                    c.arrival = dep + duration;
                    km += distance;
                    c.kmIn = km;
                }
                // With no names at all, the driver is left NULL. Otherwise the usual driver is
                // chosen 75% of the time if there is one, and any listed name the rest of the
                // time.
                if (drivers == 0)
                    c.driver = -1;
                else if (veh.driver >= 0 && m_rng.chance(0.75))
                    c.driver = veh.driver;
                else
                    c.driver = m_rng.between(0, drivers - 1);
                // About 35% of cards get a note index into JobNotes.
                c.note = m_rng.chance(0.35) ? m_rng.between(0, int(std::size(JobNotes)) - 1) : -1;
                cards.push_back(c);
            }
            // The final odometer, which insertVehicles uses to place the last-service km.
            veh.endKm = km;
        }
        // Merges all vehicles into one time line. The ids reserved in insertJobCards therefore
        // grow with departure, and a stable sort keeps equal departures in vehicle order.
        std::stable_sort(cards.begin(), cards.end(),
                         [](const Card &a, const Card &b) { return a.departure < b.departure; });
        return cards;
    }

    // Minutes are counted from midnight of the first day, so whole days of 1440 minutes give the
    // date.
    QDate dayOf(qint64 minute) const { return m_periodStart.addDays(minute / 1440); }
    // The remainder within the day gives the time: minute 4920 is 10:00.
    static QTime timeOf(qint64 minute) { return QTime(0, 0).addSecs(int(minute % 1440) * 60); }

    void insertJobCards()
    {
        // Runs only when no people were added in this run. Job cards then name the company's
        // existing staff, in id order.
        if (m_driverNames.isEmpty() && m_size.jobCards > 0) {
            // No new people: the company's own staff drive.
            m_driverNames = column(QStringLiteral(
                "SELECT ADI_SOYADI FROM PERSONEL WHERE ADI_SOYADI IS NOT NULL ORDER BY ID"));
        }
        const std::vector<Card> cards = planJobCards();
        fb::Statement s(
            m_c, m_t,
            QStringLiteral("INSERT INTO ARAC_HAREKET (ID, ISLEM_TARIHI, PLAKA, SURUCU_ADI, "
                           "CIKIS_TARIHI, CIKIS_SAAT, CIKIS_KM, GIRIS_TARIHI, GIRIS_SAAT, "
                           "GIRIS_KM, IS_TIPI, ACIKLAMA) VALUES (:ID, :ISLEM_TARIHI, :PLAKA, "
                           ":SURUCU_ADI, :CIKIS_TARIHI, :CIKIS_SAAT, :CIKIS_KM, :GIRIS_TARIHI, "
                           ":GIRIS_SAAT, :GIRIS_KM, :IS_TIPI, :ACIKLAMA)"));
        // Cards store the job-type name as text, not an id, so indexes are turned back into names
        // here.
        QStringList jobTypeNames;
        for (const JobType &t : JobTypes)
            jobTypeNames << QString::fromUtf8(t.name);
        QStringList notes;
        for (const char *n : JobNotes)
            notes << QString::fromUtf8(n);

        qint64 id = reserveIds(m_c, m_t, "GEN_ARAC_HAREKET_ID", int(cards.size()));
        for (const Card &c : cards) {
            // Both the entry date and the departure date are the day the vehicle left.
            const QDate day = dayOf(c.departure);
            s.setParameter(QStringLiteral("ID"), id++);
            s.setParameter(QStringLiteral("ISLEM_TARIHI"), day);
            s.setParameter(QStringLiteral("PLAKA"), m_vehicles[size_t(c.vehicle)].plate);
            s.setParameter(QStringLiteral("SURUCU_ADI"),
                           c.driver >= 0 ? QVariant(m_driverNames.at(c.driver)) : QVariant());
            s.setParameter(QStringLiteral("CIKIS_TARIHI"), day);
            s.setParameter(QStringLiteral("CIKIS_SAAT"), timeOf(c.departure));
            s.setParameter(QStringLiteral("CIKIS_KM"), c.kmOut);
            // Open cards, with arrival −1, get NULL for the return date, time and km.
            const bool back = c.arrival >= 0;
            s.setParameter(QStringLiteral("GIRIS_TARIHI"),
                           back ? QVariant(dayOf(c.arrival)) : QVariant());
            s.setParameter(QStringLiteral("GIRIS_SAAT"),
                           back ? QVariant(timeOf(c.arrival)) : QVariant());
            s.setParameter(QStringLiteral("GIRIS_KM"), back ? QVariant(c.kmIn) : QVariant());
            s.setParameter(QStringLiteral("IS_TIPI"), jobTypeNames.at(c.jobType));
            s.setParameter(QStringLiteral("ACIKLAMA"),
                           c.note >= 0 ? QVariant(notes.at(c.note)) : QVariant());
            s.execute();
            ++m_result.jobCards;
        }
    }

    void insertVehicles()
    {
        // Vehicle rows go in last, once endKm holds the odometer after all cards.
        const int n = int(m_vehicles.size());
        if (n == 0)
            return;
        // Six independent spreads, one per dated document, each indexed by vehicle.
        const std::vector<Due> insurance = spreadDue(n, m_rng);
        const std::vector<Due> comprehensive = spreadDue(n, m_rng);
        const std::vector<Due> inspection = spreadDue(n, m_rng);
        const std::vector<Due> service = spreadDue(n, m_rng);
        const std::vector<Due> tachograph = spreadDue(n, m_rng);
        const std::vector<Due> seatInsurance = spreadDue(n, m_rng);

        // Maintenance by km: a quarter of the fleet is past its due km (where
        // the odometer allows it), a tenth is due within 1,000 km.
        std::vector<int> period(static_cast<size_t>(n));
        std::vector<int> order;
        for (int v = 0; v < n; ++v) {
            const Vehicle &veh = m_vehicles[size_t(v)];
            // Heavy vehicles get a 20,000 km service interval. The others get 10,000 or 15,000 km
            // with equal chance.
            period[size_t(v)] = veh.model->heavy ? 20000 : (m_rng.chance(0.5) ? 10000 : 15000);
            order.push_back(v);
        }
        // The shuffle makes which vehicles are overdue or soon due random, not the first ones
        // planned.
        m_rng.shuffle(order);
        std::vector<int> lastService(static_cast<size_t>(n));
        int overdue = 0;
        // A quarter, rounded up, overdue and a tenth, rounded down, due soon: 10 vehicles give 3
        // and 1.
        const int overdueWanted = (n + 3) / 4;
        int soon = 0;
        const int soonWanted = n / 10;
        for (int v : order) {
            const Vehicle &veh = m_vehicles[size_t(v)];
            const int p = period[size_t(v)];
            int last;
            // Needs at least 300 km past one period, so the range 100 to min(6000, endKm − p) is
            // not empty. The next service (last + p) then lies 100 to 6000 km behind the odometer.
            if (overdue < overdueWanted && veh.endKm >= p + 300) {
                last = veh.endKm - p - m_rng.between(100, std::min(6000, veh.endKm - p));
                ++overdue;
            } else if (soon < soonWanted && veh.endKm >= p) {
                last = veh.endKm - p + m_rng.between(1, 1000);
                ++soon;
            } else {
                // Any other vehicle serviced up to 80% of a period ago, never below 0 km, so its
                // next service is at least a fifth of a period ahead.
                last = veh.endKm - m_rng.between(0, std::min(veh.endKm, p * 8 / 10));
            }
            // Rounded down to whole tens of km: 12,347 is stored as 12,340.
            lastService[size_t(v)] = last / 10 * 10;
        }

        fb::Statement s(
            m_c, m_t,
            QStringLiteral("INSERT INTO ARAC (ID, PLAKA, MARKA, MODEL, YIL, SIGORTA, MUAYENE, "
                           "KASKO, PBAKIM, OBAKIM_KM, BAKIM_PERYODU, TAKOGRAF, RUHSAT_SERINO, "
                           "ARAC_TIPI, ARAC_GRUBU, KOLTUK_SIGORTA, KURUM, BIRIM, KBELGESI, HGS, "
                           "NOTLAR) VALUES (:ID, :PLAKA, :MARKA, :MODEL, :YIL, :SIGORTA, "
                           ":MUAYENE, :KASKO, :PBAKIM, :OBAKIM_KM, :BAKIM_PERYODU, :TAKOGRAF, "
                           ":RUHSAT_SERINO, :ARAC_TIPI, :ARAC_GRUBU, :KOLTUK_SIGORTA, :KURUM, "
                           ":BIRIM, :KBELGESI, :HGS, :NOTLAR)"));
        // One id per planned vehicle, in the same order as the plates given to drivers and job
        // cards.
        qint64 id = reserveIds(m_c, m_t, "GEN_ARAC_ID", n);
        for (int v = 0; v < n; ++v) {
            const Vehicle &veh = m_vehicles[size_t(v)];
            const QString type = QString::fromUtf8(veh.model->type);
            // "Minibüs" and "Midibüs" count as passenger transport. Every other type except
            // "Otomobil" and "Arazi" counts as commercial.
            const bool passenger =
                type.startsWith(QStringLiteral("Mini")) || type.startsWith(QStringLiteral("Midi"));
            const bool commercial =
                !passenger && type != QStringLiteral("Otomobil") && type != QStringLiteral("Arazi");
            QString group = QStringLiteral("Binek");
            // Heavy wins over the type text: the Otokar "Midibüs" goes to "Ağır Vasıta", not to
            // passenger transport.
            if (veh.model->heavy)
                group = QStringLiteral("Ağır Vasıta");
            else if (passenger)
                group = QStringLiteral("Yolcu Taşıma");
            else if (commercial)
                group = QStringLiteral("Hafif Ticari");

            s.setParameter(QStringLiteral("ID"), id++);
            s.setParameter(QStringLiteral("PLAKA"), veh.plate);
            s.setParameter(QStringLiteral("MARKA"), QString::fromUtf8(veh.model->make));
            s.setParameter(QStringLiteral("MODEL"), QString::fromUtf8(veh.model->model));
            s.setParameter(QStringLiteral("YIL"), veh.year);
            const size_t k = size_t(v);
            // Yearly documents get later dates up to 364 days ahead. Inspection and tachograph get
            // up to 729 days.
            s.setParameter(QStringLiteral("SIGORTA"), dueDate(insurance[k], m_rng, m_today, 364));
            s.setParameter(QStringLiteral("KASKO"), dueDate(comprehensive[k], m_rng, m_today, 364));
            s.setParameter(QStringLiteral("MUAYENE"), dueDate(inspection[k], m_rng, m_today, 729));
            s.setParameter(QStringLiteral("PBAKIM"), dueDate(service[k], m_rng, m_today, 364));
            s.setParameter(QStringLiteral("TAKOGRAF"), dueDate(tachograph[k], m_rng, m_today, 729));
            s.setParameter(QStringLiteral("KOLTUK_SIGORTA"),
                           dueDate(seatInsurance[k], m_rng, m_today, 364));
            s.setParameter(QStringLiteral("OBAKIM_KM"), lastService[k]);
            s.setParameter(QStringLiteral("BAKIM_PERYODU"), period[k]);
            // Two plate letters, a space and six digits, for example "AB 123456".
            s.setParameter(QStringLiteral("RUHSAT_SERINO"),
                           QString(QLatin1Char(PlateLetters[m_rng.between(0, 22)])) +
                               QLatin1Char(PlateLetters[m_rng.between(0, 22)]) + QLatin1Char(' ') +
                               m_rng.digits(6));
            s.setParameter(QStringLiteral("ARAC_TIPI"), type);
            s.setParameter(QStringLiteral("ARAC_GRUBU"), group);
            s.setParameter(QStringLiteral("KURUM"), m_rng.word(Institutions));
            s.setParameter(QStringLiteral("BIRIM"), m_rng.word(Units));
            // Only commercial vehicles can have the document, with a 70% chance. It is stored as
            // the text "True" or "False".
            s.setParameter(QStringLiteral("KBELGESI"), commercial && m_rng.chance(0.7)
                                                           ? QStringLiteral("True")
                                                           : QStringLiteral("False"));
            // About 85% of vehicles get a ten-digit toll tag number. The rest get NULL.
            s.setParameter(QStringLiteral("HGS"),
                           m_rng.chance(0.85) ? QVariant(m_rng.digits(10)) : QVariant());
            s.setParameter(QStringLiteral("NOTLAR"),
                           m_rng.chance(0.2) ? QVariant(m_rng.word(VehicleNotes)) : QVariant());
            s.execute();
            ++m_result.vehicles;
        }
    }

    fb::Connection &m_c;
    fb::Transaction &m_t;
    // Held by value, so the sizes stay fixed for the whole run.
    const DemoSize m_size;
    Rng m_rng;
    const QDate m_today;
    QDate m_periodStart;
    // Minutes from the start of the period to the constructor's moment; upper end of every
    // job-card slot layout.
    qint64 m_nowMinute = 0;
    // Existing plates plus those planned in this run.
    QSet<QString> m_plates;
    QSet<QString> m_tcNumbers;
    // The planned fleet, indexed the same way in job cards, driver ranks and vehicle rows.
    std::vector<Vehicle> m_vehicles;
    // Names job cards may carry, indexed by Card.driver and Vehicle.driver.
    QStringList m_driverNames;
    DemoResult m_result;
};

} // namespace

// Checks the requested sizes before anything is opened. Each rule throws Error with a message for
// the user.
void checkDemoSize(const DemoSize &size)
{
    if (size.people < 0 || size.vehicles < 0 || size.jobCards < 0 || size.photos < 0)
        throw Error(QStringLiteral("Örnek veri sayıları negatif olamaz."));
    // The Turkish locale formats the limits and counts with that locale's digit grouping in the
    // message.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // Each tuple pairs a requested count with its limit and the word used in the message. Adding a
    // kind of row means adding one entry.
    for (const auto &[count, most, what] : {std::tuple{size.people, MaxDemoPeople, "personel"},
                                            std::tuple{size.vehicles, MaxDemoVehicles, "araç"},
                                            std::tuple{size.jobCards, MaxDemoJobCards, "iş kartı"}})
        if (count > most)
            throw Error(QStringLiteral("Bir seferde en çok %1 %2 eklenebilir; istenen: %3.")
                            .arg(tr.toString(most), QString::fromUtf8(what), tr.toString(count)));
    if (size.photos > size.people)
        throw Error(QStringLiteral("Resimli kişi sayısı (%1) kişi sayısından (%2) büyük olamaz.")
                        .arg(size.photos)
                        .arg(size.people));
    // Job cards are only ever written for vehicles created in this run, so they need at least one.
    if (size.jobCards > 0 && size.vehicles == 0)
        throw Error(QStringLiteral("İş kartları yeni eklenen araçlara yazılır: iş kartı için en "
                                   "az bir araç isteyin (--arac)."));
}

DemoResult fillDemo(const QString &companyDatabasePath, const DemoSize &size,
                    const ServerLogin &login)
{
    // Sizes are checked before the database file is looked up.
    checkDemoSize(size);
    // The file check and lock-directory setting apply only to local paths, not server addresses.
    if (!isServerAddress(companyDatabasePath)) {
        if (!QFileInfo::exists(companyDatabasePath))
            throw Error(
                QStringLiteral("Firma veri tabanı bulunamadı: %1").arg(companyDatabasePath));
        // The lock directory is set to the folder holding the database file.
        fb::Connection::configureLockDirectory(QFileInfo(companyDatabasePath).absolutePath());
    }
    try {
        fb::Connection c;
        fb::ConnectOptions o;
        o.database = companyDatabasePath;
        o.user = login.user;
        o.password = login.password;
        c.open(o);
        // The schema is brought up to date before any demonstration insert runs against it.
        data::upgradeCompanyDatabase(c); // a company of an older program
        DemoResult result;
        {
            // Declared after the connection: on an error it rolls back before
            // the connection closes (closing would commit).
            fb::Transaction t(&c);
            DemoFiller filler(c, t, size);
            result = filler.run();
            // Committed only after every step has succeeded, so the data is written all at once or
            // not at all.
            t.commit();
        }
        c.close();
        return result;
    } catch (const fb::Error &e) {
        throw Error(QStringLiteral("Örnek veriler eklenemedi; hiçbir kayıt eklenmedi: %1\n%2")
                        .arg(companyDatabasePath, e.message()));
    }
}

DemoResult fillDemo(const QString &dataFolder, const QString &firmaKodu, const DemoSize &size,
                    const ServerLogin &login)
{
    // Checks the sizes before the company database is looked up. The called overload checks them
    // again.
    checkDemoSize(size);
    return fillDemo(companyDatabaseFor(dataFolder, firmaKodu, login), size, login);
}

} // namespace datafolder
