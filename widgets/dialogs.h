#pragma once

#include <QString>

class QWidget;

// The title every window and standard box of the program carries.
inline constexpr char ApplicationTitle[] = "ORV Personel Araç Takip 5.0.1";

// The one way windows show message boxes and file dialogs. The default shows
// real QMessageBox and QFileDialog windows; tests install a scripted one (see
// widgets/testing/scripteddialogs.h) to see exactly what a window said and to
// answer its questions.
class Dialogs
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Dialogs();

    // A box with text, caption and icon exactly as given, and one OK button.
    virtual void message(QWidget *parent, const QString &text, const QString &caption,
                         Icon icon) = 0;
    // A box with Yes and No buttons ("Evet"/"Hayır" once Qt's Turkish
    // translation is loaded). Closing it any other way answers No.
    virtual Answer question(QWidget *parent, const QString &text, const QString &caption,
                            Icon icon) = 0;
    // A box with Yes, No and Cancel ("Evet"/"Hayır"/"İptal"). Closing it any
    // other way answers Cancel.
    virtual Answer questionWithCancel(QWidget *parent, const QString &text, const QString &caption,
                                      Icon icon);
    // The chosen file's path, or an empty string if cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption,
                                 const QString &filter) = 0;
    // As openFileName; a name typed without an extension gets defaultSuffix
    // (without the dot, e.g. "xls"). selectedFile is offered at first. Where
    // `filter` offers several choices (";;" apart) and selectedFilter is
    // given, it receives the one the user chose.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &defaultSuffix,
                                 const QString &selectedFile = QString(),
                                 QString *selectedFilter = nullptr) = 0;

    // The installed implementation, or the real one.
    static Dialogs &instance();
    // Installs d (not taken over; it must outlive its use); nullptr restores
    // the real one.
    static void install(Dialogs *d);
    // What install() was last given (nullptr: the real one).
    static Dialogs *installed();
};

// The application title, the caption of the program's plain boxes. It is not
// Qt's display name: on X11 that would be appended to every window's caption.
QString applicationTitle();

// The parent used when none is given: the active window, if any.
QWidget *defaultDialogParent();

// Plain box, caption = application title, no icon (e.g. "Bilgiler Kayıt Edildi.").
void showPlain(const QString &text, QWidget *parent = nullptr);
// Caption "Bilgi", information icon.
void showInfo(const QString &text, QWidget *parent = nullptr);
// Exclamation icon; caption = application title when none is given.
void showWarning(const QString &text, const QString &caption = QString(),
                 QWidget *parent = nullptr);
// Error icon, caption = application title.
void showError(const QString &text, QWidget *parent = nullptr);
// Yes/No question; true for Yes. Caption = application title when none is
// given.
bool askYesNo(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr,
              Dialogs::Icon icon = Dialogs::Icon::Question);
