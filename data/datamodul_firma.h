#pragma once

// The catalogue data module: the connection to FIRMA.FDB, its one
// transaction and the four data sets over the companies and the users.

#include "dataset/dataset.h"
#include "fb/connection.h"
#include "settings/settingspaths.h"

#include <QObject>

class TFrm_DataModule_Firma : public QObject
{
    Q_OBJECT
public:
    explicit TFrm_DataModule_Firma(QObject *parent = nullptr);
    ~TFrm_DataModule_Firma() override;

    // Closes the connection when open, points it at the catalogue file
    // (data folder + "/FIRMA.FDB") and opens it with the server login.
    void connectCatalogue(const QString &cataloguePath, const ServerLogin &login = {});

    fb::Connection IBDatabase;
    fb::Transaction IBTransaction;
    ds::DataSet Tbl_Firma_Tanim;  // company definitions window
    ds::DataSet Tbl_Kullanici;    // user accounts window
    ds::DataSet Tbl_Firmalar;     // sign-in: company codes, read only
    ds::DataSet Tbl_Kullanicilar; // sign-in: user names, read only
};

// The program's single catalogue module; set while it exists.
extern TFrm_DataModule_Firma *Frm_DataModule_Firma;
