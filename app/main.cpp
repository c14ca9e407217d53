// The program entry: the application, the sign-in window, and, after a
// successful sign-in, the main window's event loop.

#include "app/giris.h"
#include "app/quitsignals.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "ui/main/anaform.h"
#include "widgets/errorreport.h"
#include "widgets/qttexts.h"

#include <QLocale>

int main(int, char **argv)
{
    // Before any thread starts: SIGINT and SIGTERM reach only QuitSignals.
    QuitSignals::blockInAllThreads();

    // The program takes no arguments: Qt is not given the command line
    // either, so options such as -style or -platform change nothing.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    Application app(qtArgc, qtArgv); // sets the application title first thing
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    // Qt's own texts in Turkish: "Evet"/"Hayır" on the question boxes.
    installQtTurkishTexts(app);

    QuitSignals quitSignals; // a quit request closes the windows the ordinary way

    int result = 0;
    {
        Frm_Giris = new TFrm_Giris;
        Frm_Giris->exec();
        delete Frm_Giris; // clears Frm_Giris
    }

    // The sign-in created the main window only if it succeeded.
    if (FRMANAFORM)
        result = QApplication::exec();

    delete FRMANAFORM;
    delete Frm_DataModule;       // closes the company connection, committing
    delete Frm_DataModule_Firma; // closes the catalogue connection, committing
    return result;
}
