#!/usr/bin/env bash
# The demo itself, on an already built tree: lays out a program folder (the
# program, the stand-in libraries, user and company databases made from the
# fixture scripts with isql-fb, PARAMETRI.INI, the three sample web orders
# in the inbox), runs the program twice without a display and shows what
# each run left behind, read with a few SELECTs.
#   scripts/demo.sh <build folder> [<demo folder>]   (default <build>/demo)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="$(realpath "${1:?build folder}")"
DEMO="$(realpath -m "${2:-$BUILD/demo}")"
FIXTURES=tests/fixtures
export QT_QPA_PLATFORM=offscreen

# Creates a database file from fixture scripts, replacing the tokens of the
# demo user's parameters.
crea_database() {
  local file=$1; shift
  rm -f "$file"
  mkdir -p "$(dirname "$file")"
  {
    echo "CREATE DATABASE '$file' PAGE_SIZE 4096 DEFAULT CHARACTER SET NONE;"
    sed -e "s|@ARCHIVIO@|$DEMO/archivio.fdb|g" -e "s|@BINDIR@|$DEMO/|g" -e "s|@TMPDIR@|$DEMO/tmp/|g" "$@"
    echo "COMMIT;"
  } | isql >/dev/null
}

# isql-fb opens the databases in the shared mode of the program's embedded
# engine, through an engine root of the demo's own (the settings of the
# program's root, src/fw/db/EmbeddedEngine.cpp): in the engine's default mode
# it would hold each file for itself. The program makes its own root.
isql() { FIREBIRD="$DEMO/firebird" isql-fb -q -bail "$@"; }
sql() { isql "$DEMO/archivio.fdb"; }

motore() {
  local root=$DEMO/firebird pacchetto
  pacchetto=$(dirname "$(ls -d /usr/lib/*/firebird/3.0/firebird.msg | head -n 1)")
  mkdir -p "$root/intl"
  printf 'ServerMode = SuperClassic\nDefaultDbCachePages = 2048\n' >"$root/firebird.conf"
  for f in firebird.msg plugins.conf databases.conf fbtrace.conf; do
    [ -e "$pacchetto/$f" ] && ln -sf "$pacchetto/$f" "$root/$f"
  done
  # A copy: the engine does not load its character sets through a link.
  cp "$pacchetto/intl/libfbintl.so" "$root/intl/"
}

prepara() {
  rm -rf "$DEMO"
  mkdir -p "$DEMO/OrdiniWeb/Arrivo" "$DEMO/Archivio/Ordini" "$DEMO/tmp"
  motore
  cp "$BUILD/ordiniweb" "$BUILD/VelkoWeb.so" "$BUILD/VelkoElab.so" "$DEMO/"
  [ -f "$BUILD/StCb.so" ] && cp "$BUILD/StCb.so" "$DEMO/"
  crea_database "$DEMO/archivio.fdb" "$FIXTURES/company_db.sql" "$FIXTURES/demo_data.sql"
  crea_database "$DEMO/user/user.fdb" "$FIXTURES/user_db.sql" "$FIXTURES/demo_user.sql"
  printf 'UTENTE=1\r\nDITTA=DEMO\r\n' >"$DEMO/PARAMETRI.INI"
  # The default printer prints to PDF files in the print library's spool folder.
  printf '[windows]\r\ndevice=PDF,PDF,FILE:\r\n' >"$DEMO/win.ini"
  cp extlibs/VelkoWeb/esempi/*.json "$DEMO/OrdiniWeb/Arrivo/"
  # Every printed order is also archived as a PDF below Archivio/Ordini.
  sql <<SQL >/dev/null
INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '$DEMO/Archivio');
UPDATE TABX SET TESTO='1' WHERE NOME='AbilitaGenPDFOrdC';
COMMIT;
SQL
}

esegui() {
  local rc=0
  (cd "$DEMO" && ./ordiniweb) || rc=$?
  echo "uscita del programma: $rc"
}

conta() { find "$1" -maxdepth 1 -name "$2" -type f 2>/dev/null | wc -l; }

riepilogo() {
  sql <<'SQL'
SET LIST OFF;
SELECT A.ID, A.NDOCUMENTO, A.RIFNUMWEB AS WEB, A.CODICECLIENTE AS CLIENTE,
  (SELECT COUNT(*) FROM RIGHEORDC B WHERE B.CODICEDOCUMENTO = A.ID) AS RIGHE,
  IIF(EXISTS (SELECT 1 FROM MOVORD M WHERE M.RIFIDDOC = A.ID AND M.CAUSALE = 'OC'), 'si', 'no') AS IMPEGNATO,
  IIF(A.STAMPATO = '1', 'si', 'no') AS STAMPATO
FROM ORDC A WHERE A.RIFNUMWEB IS NOT NULL ORDER BY A.ID;
SELECT TRIM(CODICE || ' ' || COALESCE(ESTENSIONE, '')) AS ARTICOLO, CAST(ORDINICLI AS NUMERIC(15,2)) AS IMPEGNATO
FROM PROGMAG WHERE ORDINICLI <> 0 ORDER BY CODICE, ESTENSIONE;
SELECT STATO AS SEMAFORO, DATAORA FROM SEMAFORI WHERE DLL = 'VelkoWeb.dll' AND OPERAZIONE = 'Scarica ordini';
SQL
  echo "OrdiniWeb: $(conta "$DEMO/OrdiniWeb/Arrivo" '*.json') in arrivo," \
    "$(conta "$DEMO/OrdiniWeb/Importati" '*.json') importati, $(conta "$DEMO/OrdiniWeb/Scartati" '*.json') scartati"
  echo "Stampe nella cartella StCbSpool: $(conta "$DEMO/StCbSpool" '*.pdf')"
  echo "PDF archiviati:"
  (cd "$DEMO" && find Archivio -name '*.pdf' -type f | sort | sed 's/^/  /')
}

echo "Cartella demo: $DEMO"
prepara
echo "In arrivo: $(cd "$DEMO/OrdiniWeb/Arrivo" && ls | tr '\n' ' ')"
echo
echo "== Prima ricezione"
esegui
riepilogo
echo
echo "== Seconda ricezione (nessun ordine nuovo)"
esegui
riepilogo
