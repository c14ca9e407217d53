/*
 * Implements the program's message boxes and file dialogs behind the Dialogs interface.
 * Dialogs::instance returns an installed implementation when one is set, and otherwise a
 * RealDialogs built on first use. The free helpers at the end route each box through instance,
 * filling in a parent and a caption. File dialogs go through prepare, which switches to Qt's own
 * dialog and wraps its file model in ProgramDates so the date column uses the program's format.
 */
#include "widgets/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// The file dialog's list shows modification dates in the program's format
// ("31.12.2010 17:45"), not in the desktop's locale.
class ProgramDates final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of the date column is replaced. Other roles and columns, a source that
    // is not a QFileSystemModel, and an invalid time all fall through to the unchanged source
    // data.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == DateColumn) {
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
                const QDateTime t = files->lastModified(mapToSource(index));
                if (t.isValid())
                    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    static constexpr int DateColumn = 3; // name, size, type, date modified
};

// Qt's own file dialog (the same on every desktop, and in Turkish), with the
// program's dates.
void prepare(QFileDialog &dialog)
{
    // Qt's file dialog applies a proxy model only when it is not native, so this option is what
    // lets the next line take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent, so the proxy is deleted with the dialog.
    dialog.setProxyModel(new ProgramDates(&dialog));
}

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
    // Reached only for a value outside the enumerators, which falls back to no icon.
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
        // Escape and the window's close button both return the escape button, so closing the box
        // any way other than Yes answers No.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }

    Answer questionWithCancel(QWidget *parent, const QString &text, const QString &caption,
                              Icon icon) override
    {
        QMessageBox box(boxIcon(icon), caption, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape or closing the window gives Cancel, and the default branch below maps every other
        // result to Cancel as well.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override
    {
        QFileDialog dialog(parent, caption, QString(), filter);
        prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // ExistingFile accepts one file that already exists. A cancelled dialog yields an empty
        // string.
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted ? firstSelected(dialog) : QString();
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix, const QString &selectedFile,
                         QString *selectedFilter) override
    {
        QFileDialog dialog(parent, caption, QString(), filter);
        prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        // A name typed without an extension takes the chosen filter's.
        if (!defaultSuffix.isEmpty())
            QObject::connect(
                &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &chosen) {
                    // A filter such as "Excel (*.xls)" matches with "xls" captured, and that
                    // becomes the suffix. A filter with no "*.ext" pattern, such as "*", leaves
                    // the previous suffix in place.
                    const QRegularExpressionMatch m =
                        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(chosen);
                    if (m.hasMatch())
                        dialog.setDefaultSuffix(m.captured(1));
                });
        if (!selectedFile.isEmpty())
            dialog.selectFile(selectedFile);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        // selectedFilter is written only when the dialog is accepted; on cancel the caller's
        // string keeps its old value.
        if (selectedFilter)
            *selectedFilter = dialog.selectedNameFilter();
        return firstSelected(dialog);
    }

private:
    // An accepted dialog that reports no selection returns an empty string, the same as a cancel.
    static QString firstSelected(const QFileDialog &dialog)
    {
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }
};

// Not owned: install only stores the pointer, and nothing here deletes it.
Dialogs *installedDialogs = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

Dialogs::Answer Dialogs::questionWithCancel(QWidget *parent, const QString &text,
                                            const QString &caption, Icon icon)
{
    // Fallback for implementations that supply only question: Yes stays Yes, and No is turned into
    // Cancel.
    return question(parent, text, caption, icon) == Answer::Yes ? Answer::Yes : Answer::Cancel;
}

Dialogs &Dialogs::instance()
{
    // Constructed on the first call, even when an implementation is installed, and kept until the
    // program exits.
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
    // A null parent falls back to the active window, which can itself be null when no window is
    // active.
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
    // An empty caption, including the default argument, is replaced by the application title.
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
    // Any answer other than Yes, including a box closed without choosing, gives false.
    return Dialogs::instance().question(parentOr(parent), text,
                                        caption.isEmpty() ? applicationTitle() : caption,
                                        icon) == Dialogs::Answer::Yes;
}
