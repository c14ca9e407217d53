/*
 * Builds fb::Error from engine status data and gives known engine failures a Turkish sentence for
 * the user. The engine constructor passes an empty sentence and the engine text to orv::Error.
 * sentenceForUser() tests the text, the first ISC code and the SQL state in a fixed order and
 * returns the first match. forUser() puts that sentence on a copy of the error through
 * explained().
 */
#include "error.h"

#include <ibase.h>

namespace fb {

Error::Error(QString engineText, int sqlCode, QString sqlState, long gdsCode)
    : orv::Error(QString(), engineText), m_sqlCode(sqlCode), m_sqlState(std::move(sqlState)),
      m_gdsCode(gdsCode), m_engineText(std::move(engineText))
{
}

Error Error::fromEngine(QString engineText, int sqlCode, QString sqlState, long gdsCode)
{
    return Error(std::move(engineText), sqlCode, std::move(sqlState), gdsCode);
}

// Any one of the SQLCODE, the SQLSTATE or the three ISC codes matching is enough.
bool Error::isLockConflict() const
{
    return m_sqlCode == -913 || m_sqlState == QLatin1String("40001") || m_gdsCode == isc_deadlock ||
           m_gdsCode == isc_update_conflict || m_gdsCode == isc_lock_conflict;
}

bool Error::isTextTooLong() const
{
    // The engine text is searched too, because m_gdsCode holds only the first code of the vector
    // and the truncation may be reported further down.
    return m_gdsCode == isc_string_truncation ||
           m_engineText.contains(QLatin1String("string right truncation"));
}

QString Error::sentenceForUser() const
{
    const QString &t = m_engineText;
    // The checks below run in order and the first match wins. For example, a lock conflict whose
    // text also mentions string right truncation gets the lock-conflict sentence.
    if (t.isEmpty())
        return {};
    auto has = [&t](const char *part) { return t.contains(QLatin1String(part)); };
    if (has("already opened with engine instance"))
        return QStringLiteral(
            "Veritabanı dosyası şu anda başka bir program tarafından açık tutuluyor: programın "
            "başka bir kopyası ya da bir veritabanı aracı. O programı kapatıp yeniden deneyin.");
    // The lock folder inside the data folder (see Connection::configureLockDirectory).
    const QString lockDir = qEnvironmentVariable("FIREBIRD_LOCK");
    // The lock folder's path must appear in the engine text, so a permission error on some other
    // file is not blamed on the lock folder. When FIREBIRD_LOCK is unset, this check is skipped.
    if (!lockDir.isEmpty() && t.contains(lockDir) && has("Permission denied"))
        return QStringLiteral("Veri klasörünün kilit klasörüne bu kullanıcı hesabı yazamıyor: %1\n"
                              "Klasörü başka bir hesap oluşturmuş. Veri klasörünü birden çok hesap "
                              "kullanacaksa hesapları ortak bir gruba alın; veri klasörüne ve "
                              "içindekilere o grup için yazma izni, klasörlere setgid biti verin "
                              "(README: \"Several accounts on one computer\").")
            .arg(lockDir);
    if (m_gdsCode == isc_io_error && has("No such file or directory"))
        return QStringLiteral("Veritabanı dosyası bulunamadı. Veri klasörünü (Db_Ayar.ini) ve "
                              "dosyanın o klasörde durduğunu denetleyin.");
    // Any one of these codes or texts counts as a file that is not a usable database.
    if (m_gdsCode == isc_bad_db_format || m_gdsCode == isc_db_corrupt ||
        m_gdsCode == isc_wrong_ods || m_gdsCode == isc_badodsver || m_gdsCode == isc_bug_check ||
        has("File size is less than expected") || has("not a valid database"))
        return QStringLiteral("Dosya bir veritabanı değil ya da bozulmuş. Doğru dosyayı "
                              "seçtiğinizi denetleyin; dosya bozulduysa yedeğinden geri alın.");
    // A conflict reported from inside a trigger gets its own sentence; any other conflict gets the
    // general one.
    if (isLockConflict()) {
        // A delete that reaches rows hanging on the record (a person's
        // hand-outs and trainings) through the database's own cascade.
        if (has("At trigger"))
            return QStringLiteral(
                "Bu kayda bağlı satırları (örneğin kişinin zimmet ya da eğitim kayıtlarını) şu "
                "anda başka bir kullanıcı değiştiriyor; kayıt silinmedi. O kullanıcı işini "
                "kaydettikten sonra yeniden deneyin.");
        return QStringLiteral("Bu kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor; "
                              "işleminiz yapılmadı. Biraz sonra yeniden deneyin.");
    }
    if (isTextTooLong())
        return QStringLiteral("Yazılan metin alanına sığmayacak kadar uzun. Metni kısaltıp "
                              "yeniden deneyin.");
    return {};
}

Error Error::forUser() const
{
    const QString sentence = sentenceForUser();
    // An unrecognised error, or one whose text() is already set, is returned unchanged.
    if (sentence.isEmpty() || !text().isEmpty())
        return *this;
    return explained(sentence);
}

} // namespace fb
