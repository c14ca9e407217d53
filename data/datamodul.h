#pragma once

// The company data module: the connection to the company database chosen at
// sign-in, its two transactions and the data sets every window works on.

#include "dataset/dataset.h"
#include "fb/connection.h"
#include "settings/settingspaths.h"

#include <QObject>

class TFrm_DataModule : public QObject
{
    Q_OBJECT
public:
    explicit TFrm_DataModule(QObject *parent = nullptr);
    ~TFrm_DataModule() override;

    // Closes the connection when open, points it at the given file and opens
    // it with the server login.
    void connectCompany(const QString &databasePath, const ServerLogin &login = {});
    // Closing commits both transactions.
    void disconnectCompany();

    fb::Connection Database;
    fb::Transaction pFIBTransaction1; // every company data set but the job types
    fb::Transaction pFIBTransaction2; // the job types alone

    ds::DataSet Tbl_Personel;
    ds::DataSet Tbl_Demirbas; // details of Tbl_Personel
    ds::DataSet Tbl_KKD;
    ds::DataSet Tbl_isg;
    ds::DataSet Tbl_Arac;
    ds::DataSet Tbl_Arac_Hareket;
    ds::DataSet Tbl_IsTipi;
    ds::DataSet Tbl_Rapor; // read only; each list page gives it its statement
};

extern TFrm_DataModule *Frm_DataModule;
