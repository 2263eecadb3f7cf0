-- Two years of documents up to the demo's last day (@UNTIL@, today unless
-- make-demo is told another), from a seeded generator so that a company
-- always gets the same figures for the same last day. @SCALE@ multiplies the
-- number of sales, point-of-sale and purchase documents. The last day always
-- has a sale, a point-of-sale ticket and a purchase, none cancelled, so that
-- every module has rows for a period of that day alone (its dialog's default
-- when the demo is made today).
SET SQL DIALECT 3;
CONNECT '@DB@' USER 'SYSDBA';
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE S BIGINT = @SEED@;
  DECLARE ESCALA INTEGER = @SCALE@;
  DECLARE HOY DATE;
  DECLARE D DATE;
  DECLARE N INTEGER;
  DECLARE K INTEGER;
  DECLARE NL INTEGER;
  DECLARE L INTEGER;
  DECLARE DOC INTEGER;
  DECLARE CC INTEGER;
  DECLARE INV INTEGER;
  DECLARE DET INTEGER = 0;
  DECLARE FOL INTEGER = 0;
  DECLARE CLI INTEGER;
  DECLARE PRV INTEGER;
  DECLARE ART INTEGER;
  DECLARE VEND INTEGER;
  DECLARE MON INTEGER;
  DECLARE COND INTEGER;
  DECLARE DIAS INTEGER;
  DECLARE ALM INTEGER;
  DECLARE CAJA INTEGER;
  DECLARE CAJERO INTEGER;
  DECLARE TIPO CHAR(1);
  DECLARE EST CHAR(1);
  DECLARE UNI NUMERIC(18,5);
  DECLARE PRECIO NUMERIC(15,2);
  DECLARE COSTO NUMERIC(15,2);
  DECLARE TOTAL NUMERIC(15,2);
  DECLARE PAGO DATE;
  DECLARE SAL1 INTEGER;
  DECLARE SAL2 INTEGER;
  DECLARE SAL3 INTEGER;
  DECLARE SAL INTEGER;
BEGIN
  HOY = DATE '@UNTIL@';
  D = DATEADD(-730 DAY TO HOY);

  -- Opening stock in every warehouse.
  ALM = 1;
  WHILE (ALM <= 3) DO
  BEGIN
    INV = GEN_ID(ID_DOCTOS, 1);
    FOL = FOL + 1;
    INSERT INTO DOCTOS_IN VALUES (:INV, 3, 'I' || LPAD(:FOL, 8, '0'), :D, 'E', :ALM, 'N');
    FOR SELECT ARTICULO_ID, COSTO FROM ARTICULOS WHERE ES_ALMACENABLE = 'S' AND ARTICULO_ID <= 80 INTO ART, COSTO DO
    BEGIN
      DET = DET + 1;
      UNI = 200 * :ESCALA;
      INSERT INTO DOCTOS_IN_DET VALUES (:DET, :INV, :ALM, 3, 3, :ART, 'E', :D, :UNI, :UNI * :COSTO);
    END
    ALM = ALM + 1;
  END

  WHILE (D <= HOY) DO
  BEGIN
    -- The day's stock exits go to one document per warehouse, made on first use.
    SAL1 = NULL; SAL2 = NULL; SAL3 = NULL;
    -- --- sales ---
    S = MOD(S * 48271, 2147483647);
    N = MOD(S, 3 * ESCALA + 1);
    IF (D = HOY AND N = 0) THEN N = 1;
    K = 0;
    WHILE (K < N) DO
    BEGIN
      S = MOD(S * 48271, 2147483647); CLI = 1 + MOD(S, 61);
      S = MOD(S * 48271, 2147483647); TIPO = IIF(MOD(S, 100) < 5, 'D', 'F');
      S = MOD(S * 48271, 2147483647); EST = IIF(MOD(S, 100) < 3, 'C', 'N');
      S = MOD(S * 48271, 2147483647); ALM = 1 + MOD(S, 3);
      IF (D = HOY AND K = 0) THEN BEGIN TIPO = 'F'; EST = 'N'; END
      SELECT C.VENDEDOR_ID, C.MONEDA_ID, C.COND_PAGO_ID, P.DIAS_PPAG FROM CLIENTES C
        LEFT JOIN CONDICIONES_PAGO P ON P.COND_PAGO_ID = C.COND_PAGO_ID
        WHERE C.CLIENTE_ID = :CLI INTO VEND, MON, COND, DIAS;
      DOC = GEN_ID(ID_DOCTOS, 1);
      FOL = FOL + 1;
      INSERT INTO DOCTOS_VE VALUES (:DOC, :TIPO, IIF(:TIPO = 'F', 'A', 'D') || LPAD(:FOL, 8, '0'), :D, :CLI, :VEND, :ALM, :MON, :EST);
      S = MOD(S * 48271, 2147483647); NL = 1 + MOD(S, 6);
      L = 0; TOTAL = 0;
      WHILE (L < NL) DO
      BEGIN
        S = MOD(S * 48271, 2147483647); ART = IIF(MOD(S, 50) = 0, 82, 1 + MOD(S / 50, 80));
        S = MOD(S * 48271, 2147483647); UNI = 1 + MOD(S, 20);
        SELECT PRECIO, COSTO FROM ARTICULOS WHERE ARTICULO_ID = :ART INTO PRECIO, COSTO;
        DET = DET + 1;
        INSERT INTO DOCTOS_VE_DET VALUES (:DET, :DOC, :ART, :UNI, :PRECIO, :UNI * :PRECIO, :UNI * :COSTO);
        IF (EST = 'N' AND TIPO IN ('F', 'V') AND ART <> 82) THEN
        BEGIN
          SAL = DECODE(ALM, 1, SAL1, 2, SAL2, SAL3);
          IF (SAL IS NULL) THEN
          BEGIN
            SAL = GEN_ID(ID_DOCTOS, 1);
            INSERT INTO DOCTOS_IN VALUES (:SAL, 2, 'S' || LPAD(:SAL, 8, '0'), :D, 'S', :ALM, 'N');
            IF (ALM = 1) THEN SAL1 = SAL; ELSE IF (ALM = 2) THEN SAL2 = SAL; ELSE SAL3 = SAL;
          END
          DET = DET + 1;
          INSERT INTO DOCTOS_IN_DET VALUES (:DET, :SAL, :ALM, 2, NULL, :ART, 'S', :D, :UNI, :UNI * :COSTO);
        END
        TOTAL = TOTAL + UNI * PRECIO;
        L = L + 1;
      END
      -- An invoice is a charge in receivables; most are paid after the agreed days.
      IF (TIPO = 'F') THEN
      BEGIN
        CC = GEN_ID(ID_DOCTOS, 1);
        INSERT INTO DOCTOS_CC VALUES (:CC, 1, 'A' || LPAD(:FOL, 8, '0'), :D, :CLI, 'C', IIF(:EST = 'C', 'S', 'N'), :COND);
        DET = DET + 1;
        INSERT INTO IMPORTES_DOCTOS_CC VALUES (:DET, :CC, :CC, :TOTAL, :TOTAL * 0.16, 0, 0);
        S = MOD(S * 48271, 2147483647);
        PAGO = DATEADD(COALESCE(:DIAS, 0) + MOD(S, 20) DAY TO D);
        IF (EST = 'N' AND PAGO <= HOY AND MOD(S, 100) < 85) THEN
        BEGIN
          DOC = GEN_ID(ID_DOCTOS, 1);
          INSERT INTO DOCTOS_CC VALUES (:DOC, 3, 'R' || LPAD(:FOL, 8, '0'), :PAGO, :CLI, 'R', IIF(MOD(:S, 97) = 0, 'S', 'N'), NULL);
          DET = DET + 1;
          INSERT INTO IMPORTES_DOCTOS_CC VALUES (:DET, :DOC, :CC,
            IIF(MOD(:S, 10) = 0, :TOTAL / 2, :TOTAL), IIF(MOD(:S, 10) = 0, :TOTAL * 0.08, :TOTAL * 0.16), 0, 0);
        END
      END
      K = K + 1;
    END

    -- --- point of sale ---
    S = MOD(S * 48271, 2147483647);
    N = MOD(S, 4 * ESCALA + 1);
    IF (D = HOY AND N = 0) THEN N = 1;
    K = 0;
    WHILE (K < N) DO
    BEGIN
      S = MOD(S * 48271, 2147483647); CLI = IIF(MOD(S, 10) < 7, 62, 1 + MOD(S, 61));
      S = MOD(S * 48271, 2147483647); TIPO = IIF(MOD(S, 100) < 3, 'D', 'V');
      S = MOD(S * 48271, 2147483647); EST = IIF(MOD(S, 100) < 2, 'C', 'N');
      S = MOD(S * 48271, 2147483647); CAJA = 1 + MOD(S, 3); CAJERO = 1 + MOD(S / 3, 4);
      IF (D = HOY AND K = 0) THEN BEGIN TIPO = 'V'; EST = 'N'; END
      ALM = 3;
      SELECT VENDEDOR_ID, MONEDA_ID FROM CLIENTES WHERE CLIENTE_ID = :CLI INTO VEND, MON;
      DOC = GEN_ID(ID_DOCTOS, 1);
      FOL = FOL + 1;
      INSERT INTO DOCTOS_PV VALUES (:DOC, :TIPO, 'T' || LPAD(:FOL, 8, '0'), :D, :CLI, :VEND, :CAJA, :CAJERO, :ALM, :MON, :EST);
      S = MOD(S * 48271, 2147483647); NL = 1 + MOD(S, 4);
      L = 0;
      WHILE (L < NL) DO
      BEGIN
        S = MOD(S * 48271, 2147483647); ART = 1 + MOD(S, 80);
        S = MOD(S * 48271, 2147483647); UNI = 1 + MOD(S, 5);
        SELECT PRECIO, COSTO FROM ARTICULOS WHERE ARTICULO_ID = :ART INTO PRECIO, COSTO;
        DET = DET + 1;
        INSERT INTO DOCTOS_PV_DET VALUES (:DET, :DOC, :ART, :UNI, :PRECIO, :UNI * :PRECIO, :UNI * :COSTO);
        IF (EST = 'N' AND TIPO IN ('F', 'V') AND ART <> 82) THEN
        BEGIN
          SAL = DECODE(ALM, 1, SAL1, 2, SAL2, SAL3);
          IF (SAL IS NULL) THEN
          BEGIN
            SAL = GEN_ID(ID_DOCTOS, 1);
            INSERT INTO DOCTOS_IN VALUES (:SAL, 2, 'S' || LPAD(:SAL, 8, '0'), :D, 'S', :ALM, 'N');
            IF (ALM = 1) THEN SAL1 = SAL; ELSE IF (ALM = 2) THEN SAL2 = SAL; ELSE SAL3 = SAL;
          END
          DET = DET + 1;
          INSERT INTO DOCTOS_IN_DET VALUES (:DET, :SAL, :ALM, 2, NULL, :ART, 'S', :D, :UNI, :UNI * :COSTO);
        END
        L = L + 1;
      END
      K = K + 1;
    END

    -- --- purchases, payables and their stock entries ---
    S = MOD(S * 48271, 2147483647);
    N = MOD(S, ESCALA + 1);
    IF (D = HOY AND N = 0) THEN N = 1;
    K = 0;
    WHILE (K < N) DO
    BEGIN
      S = MOD(S * 48271, 2147483647); PRV = 1 + MOD(S, 15);
      S = MOD(S * 48271, 2147483647); TIPO = IIF(MOD(S, 100) < 4, 'D', 'C');
      S = MOD(S * 48271, 2147483647); EST = IIF(MOD(S, 100) < 2, 'C', 'N');
      S = MOD(S * 48271, 2147483647); ALM = 1 + MOD(S, 2);
      IF (D = HOY AND K = 0) THEN BEGIN TIPO = 'C'; EST = 'N'; END
      SELECT MONEDA_ID, COND_PAGO_ID FROM PROVEEDORES WHERE PROVEEDOR_ID = :PRV INTO MON, COND;
      DOC = GEN_ID(ID_DOCTOS, 1);
      FOL = FOL + 1;
      INSERT INTO DOCTOS_CM VALUES (:DOC, :TIPO, 'C' || LPAD(:FOL, 8, '0'), :D, :PRV, :ALM, :MON, :EST);
      IF (TIPO = 'C') THEN
      BEGIN
        INV = GEN_ID(ID_DOCTOS, 1);
        INSERT INTO DOCTOS_IN VALUES (:INV, 1, 'E' || LPAD(:FOL, 8, '0'), :D, 'E', :ALM, IIF(:EST = 'C', 'S', 'N'));
      END
      S = MOD(S * 48271, 2147483647); NL = 1 + MOD(S, 5);
      L = 0; TOTAL = 0;
      WHILE (L < NL) DO
      BEGIN
        S = MOD(S * 48271, 2147483647); ART = 1 + MOD(S, 80);
        S = MOD(S * 48271, 2147483647); UNI = 10 * (1 + MOD(S, 12));
        SELECT COSTO FROM ARTICULOS WHERE ARTICULO_ID = :ART INTO COSTO;
        DET = DET + 1;
        INSERT INTO DOCTOS_CM_DET VALUES (:DET, :DOC, :ART, :UNI, :UNI * :COSTO);
        IF (TIPO = 'C') THEN
        BEGIN
          DET = DET + 1;
          S = MOD(S * 48271, 2147483647);
          INSERT INTO DOCTOS_IN_DET VALUES (:DET, :INV, :ALM, 1, IIF(MOD(:S, 4) = 0, 3, NULL), :ART, 'E', :D, :UNI, :UNI * :COSTO);
        END
        TOTAL = TOTAL + UNI * COSTO;
        L = L + 1;
      END
      IF (TIPO = 'C') THEN
      BEGIN
        CC = GEN_ID(ID_DOCTOS, 1);
        INSERT INTO DOCTOS_CP VALUES (:CC, 1, 'C' || LPAD(:FOL, 8, '0'), :D, :PRV, 'C', IIF(:EST = 'C', 'S', 'N'), :COND);
        DET = DET + 1;
        INSERT INTO IMPORTES_DOCTOS_CP VALUES (:DET, :CC, :CC, :TOTAL, :TOTAL * 0.16, 0, 0);
        S = MOD(S * 48271, 2147483647);
        PAGO = DATEADD(30 + MOD(S, 30) DAY TO D);
        IF (EST = 'N' AND PAGO <= HOY AND MOD(S, 100) < 80) THEN
        BEGIN
          DOC = GEN_ID(ID_DOCTOS, 1);
          INSERT INTO DOCTOS_CP VALUES (:DOC, 3, 'P' || LPAD(:FOL, 8, '0'), :PAGO, :PRV, 'R', 'N', NULL);
          DET = DET + 1;
          INSERT INTO IMPORTES_DOCTOS_CP VALUES (:DET, :DOC, :CC, :TOTAL, :TOTAL * 0.16, 0, 0);
        END
      END
      K = K + 1;
    END

    -- Internal use on Mondays, charged to a cost centre; now and then cancelled.
    IF (EXTRACT(WEEKDAY FROM D) = 1) THEN
    BEGIN
      S = MOD(S * 48271, 2147483647);
      INV = GEN_ID(ID_DOCTOS, 1);
      FOL = FOL + 1;
      INSERT INTO DOCTOS_IN VALUES (:INV, 5, 'X' || LPAD(:FOL, 8, '0'), :D, 'S', 1, IIF(MOD(:S, 20) = 0, 'S', 'N'));
      ART = 33 + MOD(S, 8);
      SELECT COSTO FROM ARTICULOS WHERE ARTICULO_ID = :ART INTO COSTO;
      DET = DET + 1;
      INSERT INTO DOCTOS_IN_DET VALUES (:DET, :INV, 1, 5, 1 + MOD(:S / 7, 4), :ART, 'S', :D, 2, 2 * :COSTO);
    END
    D = DATEADD(1 DAY TO D);
  END
END^
SET TERM ; ^
COMMIT;
