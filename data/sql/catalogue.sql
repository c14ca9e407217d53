-- Catalogue database FIRMA.FDB: the companies and the user accounts that
-- every company shares. Character set UTF8, dialect 3.

CREATE GENERATOR GEN_FIRMA_TANIM_ID;

-- One row per company. DATA_YOL is the base name of the company's database
-- file in the data folder (no folder, no extension).
CREATE TABLE FIRMA_TANIM (
    ID            INTEGER NOT NULL,
    FIRMA_KODU    VARCHAR(30),
    UNVANI        VARCHAR(200),
    ADRES_1       VARCHAR(150),
    ADRES_2       VARCHAR(150),
    POSTA_KODU    VARCHAR(10),
    ILCE          VARCHAR(60),
    IL            VARCHAR(60),
    TELEFON_1     VARCHAR(30),
    TELEFON_2     VARCHAR(30),
    FAKS          VARCHAR(30),
    GSM           VARCHAR(30),
    VERGI_DAIRESI VARCHAR(60),
    VERGI_NO      VARCHAR(20),
    WEB_ADRESI    VARCHAR(150),
    EMAIL_ADRESI  VARCHAR(150),
    OZEL_ALAN_1   VARCHAR(100),
    OZEL_ALAN_2   VARCHAR(100),
    OZEL_ALAN_3   VARCHAR(100),
    OZEL_ALAN_4   VARCHAR(100),
    DATA_YOL      VARCHAR(100),
    NOTLAR        BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_FIRMA_TANIM PRIMARY KEY (ID)
);

-- One row per user account. Its ids come from the companies' generator.
-- The rights flags hold the texts 'True' or 'False'.
CREATE TABLE KULLANICI (
    ID            INTEGER NOT NULL,
    KULLANICI_ADI VARCHAR(50),
    SIFRE         VARCHAR(50),
    EKLE          VARCHAR(5),
    SIL           VARCHAR(5),
    DEGISTIR      VARCHAR(5),
    INCELE        VARCHAR(5),
    YONETICI      VARCHAR(5),
    CONSTRAINT PK_KULLANICI PRIMARY KEY (ID)
);
