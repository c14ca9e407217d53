#include "widgets/qttexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Texts that Qt's Turkish translation leaves in English.
class MissingTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const QHash<QByteArray, QString> texts = {
            {"QAbstractFileIconProvider|Folder", QStringLiteral("Klasör")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("Sürücü")},
            {"QAbstractFileIconProvider|File", QStringLiteral("Dosya")},
            {"QAbstractFileIconProvider|File Folder", QStringLiteral("Dosya Klasörü")},
        };
        return texts.value(QByteArray(context) + '|' + source);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void installQtTurkishTexts(QCoreApplication &app)
{
    // Installed first, so asked last: Qt's own translation wins where it has a text.
    app.installTranslator(new MissingTexts(&app));
    auto *qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}
