#pragma once

// The user accounts window "Kullanıcı Bilgisi": the accounts every company
// shares, with their user names and passwords; adding, changing and
// deleting them. The last account cannot be deleted and the window does not
// close while there is none, so that somebody can always sign in.

#include "ui/admin/listeditorwindow.h"

class QPushButton;

class TFrm_Kullanici : public ListEditorWindow
{
    Q_OBJECT
public:
    explicit TFrm_Kullanici(QWidget *parent = nullptr);
    ~TFrm_Kullanici() override;

    // Creates the window, shows it modally and destroys it when it closes.
    static void open(QWidget *parent);

    QPushButton *cxButton1 = nullptr; // "Kullanıcı Ekle"
    QPushButton *cxButton2 = nullptr; // "Kullanıcı Değiştir"
    QPushButton *cxButton3 = nullptr; // "Kullanıcı Sil"
    QPushButton *cxButton4 = nullptr; // "Kapat"
    QPushButton *cxButton5 = nullptr; // "Kaydet"
    QPushButton *cxButton6 = nullptr; // "İptal"

    void cxButton1Click(); // Add
    void cxButton2Click(); // Change
    void cxButton3Click(); // Delete
    void cxButton5Click(); // Save
    void cxButton6Click(); // Cancel
    void cxButton4Click(); // Close

private:
    QString accountProblem(int row) const;
    bool confirmDelete();
    bool canClose();
};

// The window while it exists.
extern TFrm_Kullanici *Frm_Kullanici;
