#!/usr/bin/env bash
# One reception run on a demo company, then a second one that finds nothing new.
# Installs what is missing, builds into build/ (or $BUILD_DIR), lays out a
# program folder in <build>/demo (program, stand-in libraries, user and
# company databases, PARAMETRI.INI, three web orders in the inbox), runs the
# program twice without a display and prints what each run left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target ordiniweb reception_tests
DEMO="$(realpath -m "$BUILD/demo")"
TESTS="$(realpath "$BUILD/tests/reception_tests")"
export QT_QPA_PLATFORM=offscreen

riepilogo() {
  ORDINIWEB_DEMO_DIR="$DEMO" "$TESTS" --gtest_filter=RunDemo.Riepilogo 2>/dev/null |
    sed -n '/^\[ RUN/,/^\[       OK/p' | sed '1d;$d'
}

esegui() {
  local rc=0
  (cd "$DEMO" && ./ordiniweb) || rc=$?
  echo "uscita del programma: $rc"
}

echo "Cartella demo: $DEMO"
ORDINIWEB_DEMO_DIR="$DEMO" "$TESTS" --gtest_filter=RunDemo.PreparaCartella >/dev/null
echo "In arrivo: $(cd "$DEMO/OrdiniWeb/Arrivo" && ls | tr '\n' ' ')"
echo
echo "== Prima ricezione"
esegui
riepilogo
echo
echo "== Seconda ricezione (nessun ordine nuovo)"
esegui
riepilogo
