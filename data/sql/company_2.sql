-- Company database, schema version 2: each plate's current odometer reading
-- kept in a table, so that the mileage lists look it up instead of running
-- the procedure SP_ARAC_KM once per row (which read every job card each time).
--
-- A new company database is company.sql followed by this script; a database
-- of version 1 (no SEMA_SURUMU table) is brought here when the program or
-- orv-veri opens it. Every step may run again: an upgrade that stopped half
-- way is finished at the next opening.
--
-- ARAC_KM holds one row per plate that has job cards: KM is the highest
-- reading on the plate's cards, departure or return (NULL when none of its
-- cards has a reading). The triggers of ARAC_HAREKET keep it: an insert
-- raises the plate's figure, an update or delete works the plate's figure
-- out again from its cards (through the plate index). SP_ARAC_KM reads it.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SEMA_SURUMU')) THEN
        EXECUTE STATEMENT 'CREATE TABLE SEMA_SURUMU (SURUM INTEGER NOT NULL)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ARAC_KM')) THEN
        EXECUTE STATEMENT 'CREATE TABLE ARAC_KM (PLAKA VARCHAR(20) NOT NULL, KM INTEGER, '
                       || 'CONSTRAINT PK_ARAC_KM PRIMARY KEY (PLAKA))';
END^

CREATE OR ALTER PROCEDURE ARAC_KM_YENILE (P_PLAKA VARCHAR(20))
AS
DECLARE KARTLAR INTEGER;
DECLARE OKUMA INTEGER;
BEGIN
    SELECT COUNT(*), MAX(COALESCE(MAXVALUE(CIKIS_KM, GIRIS_KM), CIKIS_KM, GIRIS_KM))
      FROM ARAC_HAREKET
     WHERE PLAKA = :P_PLAKA
      INTO :KARTLAR, :OKUMA;
    IF (KARTLAR = 0) THEN
        DELETE FROM ARAC_KM WHERE PLAKA = :P_PLAKA;
    ELSE
        UPDATE OR INSERT INTO ARAC_KM (PLAKA, KM) VALUES (:P_PLAKA, :OKUMA) MATCHING (PLAKA);
END^

CREATE OR ALTER TRIGGER ARAC_HAREKET_ARAC_KM FOR ARAC_HAREKET
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE OKUMA INTEGER;
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.PLAKA IS NOT NULL) THEN
        BEGIN
            OKUMA = COALESCE(MAXVALUE(NEW.CIKIS_KM, NEW.GIRIS_KM), NEW.CIKIS_KM, NEW.GIRIS_KM);
            UPDATE ARAC_KM SET KM = COALESCE(MAXVALUE(KM, :OKUMA), KM, :OKUMA)
             WHERE PLAKA = NEW.PLAKA;
            IF (ROW_COUNT = 0) THEN
                INSERT INTO ARAC_KM (PLAKA, KM) VALUES (NEW.PLAKA, :OKUMA);
        END
    END
    ELSE IF (DELETING) THEN
    BEGIN
        IF (OLD.PLAKA IS NOT NULL) THEN
            EXECUTE PROCEDURE ARAC_KM_YENILE(OLD.PLAKA);
    END
    ELSE IF (OLD.PLAKA IS DISTINCT FROM NEW.PLAKA
             OR OLD.CIKIS_KM IS DISTINCT FROM NEW.CIKIS_KM
             OR OLD.GIRIS_KM IS DISTINCT FROM NEW.GIRIS_KM) THEN
    BEGIN
        IF (OLD.PLAKA IS NOT NULL) THEN
            EXECUTE PROCEDURE ARAC_KM_YENILE(OLD.PLAKA);
        IF (NEW.PLAKA IS NOT NULL AND NEW.PLAKA IS DISTINCT FROM OLD.PLAKA) THEN
            EXECUTE PROCEDURE ARAC_KM_YENILE(NEW.PLAKA);
    END
END^

CREATE OR ALTER PROCEDURE SP_ARAC_KM
RETURNS (OP_PLAKA VARCHAR(20), OP_KM INTEGER)
AS
BEGIN
    FOR SELECT PLAKA, KM FROM ARAC_KM INTO :OP_PLAKA, :OP_KM
    DO
        SUSPEND;
END^

-- The readings of the cards there are, worked out once, then the version.
-- Grouping by an expression makes the engine read the cards in storage order
-- and sort them; walking the plate index reads a page per card.
EXECUTE BLOCK AS
BEGIN
    DELETE FROM ARAC_KM;
    INSERT INTO ARAC_KM (PLAKA, KM)
        SELECT PLAKA || '', MAX(COALESCE(MAXVALUE(CIKIS_KM, GIRIS_KM), CIKIS_KM, GIRIS_KM))
          FROM ARAC_HAREKET
         WHERE PLAKA IS NOT NULL
         GROUP BY 1;
    DELETE FROM SEMA_SURUMU;
    INSERT INTO SEMA_SURUMU (SURUM) VALUES (2);
END^

SET TERM ; ^
