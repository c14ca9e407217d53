#include "widgets/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::None:
        return QMessageBox::NoIcon;
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Error:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

class RealDialogs final : public Dialogs
{
public:
    void message(QWidget *parent, const QString &text, const QString &caption, Icon icon) override
    {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    Answer question(QWidget *parent, const QString &text, const QString &caption,
                    Icon icon) override
    {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override
    {
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted ? firstSelected(dialog) : QString();
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix, const QString &selectedFile) override
    {
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        if (!selectedFile.isEmpty())
            dialog.selectFile(selectedFile);
        return dialog.exec() == QDialog::Accepted ? firstSelected(dialog) : QString();
    }

private:
    static QString firstSelected(const QFileDialog &dialog)
    {
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }
};

Dialogs *installedDialogs = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

Dialogs &Dialogs::instance()
{
    static RealDialogs real;
    return installedDialogs ? *installedDialogs : real;
}

void Dialogs::install(Dialogs *d)
{
    installedDialogs = d;
}

Dialogs *Dialogs::installed()
{
    return installedDialogs;
}

QString applicationTitle()
{
    return QString::fromUtf8(ApplicationTitle);
}

QWidget *defaultDialogParent()
{
    return QApplication::activeWindow();
}

static QWidget *parentOr(QWidget *parent)
{
    return parent ? parent : defaultDialogParent();
}

void showPlain(const QString &text, QWidget *parent)
{
    Dialogs::instance().message(parentOr(parent), text, applicationTitle(), Dialogs::Icon::None);
}

void showInfo(const QString &text, QWidget *parent)
{
    Dialogs::instance().message(parentOr(parent), text, QStringLiteral("Bilgi"),
                                Dialogs::Icon::Information);
}

void showWarning(const QString &text, const QString &caption, QWidget *parent)
{
    Dialogs::instance().message(parentOr(parent), text,
                                caption.isEmpty() ? applicationTitle() : caption,
                                Dialogs::Icon::Warning);
}

void showError(const QString &text, QWidget *parent)
{
    Dialogs::instance().message(parentOr(parent), text, applicationTitle(), Dialogs::Icon::Error);
}

bool askYesNo(const QString &text, const QString &caption, QWidget *parent, Dialogs::Icon icon)
{
    return Dialogs::instance().question(parentOr(parent), text,
                                        caption.isEmpty() ? applicationTitle() : caption,
                                        icon) == Dialogs::Answer::Yes;
}
