#pragma once

// Qt's own texts in Turkish: Qt's translation ("Evet"/"Hayır" on the question
// boxes, the file dialog's captions), and the few texts it lacks (the file
// dialog's "Folder" and "Drive").

class QCoreApplication;

// Installs both on the application; call once, after the application object
// is made.
void installQtTurkishTexts(QCoreApplication &app);
