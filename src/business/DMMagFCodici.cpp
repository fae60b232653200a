// Article codes: EAN-13 check digit, random codes unique across RANDOMCODE
// and the third article code.
#include "business/DMMagF.h"
#include "business/ModuliComuni.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/ui/Messages.h"
#include <QMutex>
#include <random>
#include <stdexcept>

namespace {

// Each character of a random code is drawn uniformly from these 36 symbols, digits first and then
// capital letters, so a code of length n has 36^n possible values.
const QString Alfabeto = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Seeded once per process: codes drawn in quick succession differ.
struct Casuale {
    // One mutex guards both the engine and the substitute, so Indice and SettaGeneratoreCasuale
    // may run from different threads.
    QMutex lock;
    std::mt19937 motore{std::random_device{}()};
    // When set, this replaces the engine: Indice hands it n and uses its return value as the index
    // as is.
    TDataModuleMagF::GeneratoreCasuale sostituto;
};

Casuale& casuale()
{
    // A function-local static is built on the first call, and C++11 makes that first construction
    // thread-safe.
    static Casuale c;
    return c;
}

// Returns an index from 0 to n-1 for the caller to pick from Alfabeto. n must be at least 1,
// because the distribution needs a non-empty range.
int Indice(int n)
{
    Casuale& c = casuale();
    QMutexLocker l(&c.lock);
    if (c.sostituto) return c.sostituto(n);
    return std::uniform_int_distribution<int>(0, n - 1)(c.motore);
}

} // namespace

void TDataModuleMagF::SettaGeneratoreCasuale(GeneratoreCasuale g)
{
    Casuale& c = casuale();
    QMutexLocker l(&c.lock);
    // Indice consults the substitute only when it tests true, so a value that tests false sends
    // every later draw back to the engine.
    c.sostituto = std::move(g);
}

// Only the first 12 characters count. For example, 400638133393 gives A=0+6+8+3+3+3=23 and
// B=4+0+3+1+3+9=20, so S=89 and D=90-89=1.
QString TDataModuleMagF::CalcolaDigitEAN(const QString& Codice)
{
    if (Codice.size() < 12)
        throw std::invalid_argument(
            (QStringLiteral("Codice EAN '") + Codice + QStringLiteral("' troppo corto: servono 12 cifre")).toStdString());
    int A = 0, B = 0;
    for (int i = 0; i < 12; ++i) {
        const int d = TestoInIntero(Codice.mid(i, 1));
        // Positions 2, 4, ..., 12 counting from 1 carry weight 3.
        if (i % 2 == 1) A += d; else B += d;
    }
    const int S = 3 * A + B;
    // D is the distance from S up to the next multiple of 10 strictly above it, so it runs from 1
    // to 10. When S is already a multiple, as with S=90, D is 10 and becomes "0".
    const int D = (S / 10 + 1) * 10 - S;
    return D == 10 ? QStringLiteral("0") : QString::number(D);
}

QString TDataModuleMagF::ApplicaDigitEAN(const QString& Codice)
{
    // The digit is appended after the whole of Codice, so a 12-digit code becomes the full
    // 13-digit EAN.
    return Codice + CalcolaDigitEAN(Codice);
}

QString TDataModuleMagF::CreaCodiceRandom(int Lunghezza)
{
    if (Lunghezza < 1)
        throw std::invalid_argument(
            (QStringLiteral("Lunghezza del codice casuale non valida: ") + QString::number(Lunghezza)).toStdString());
    QString Codice;
    Codice.reserve(Lunghezza);
    while (Codice.size() < Lunghezza) Codice += Alfabeto.at(Indice(int(Alfabeto.size())));
    return Codice;
}

// Draws codes until one is not in RANDOMCODE, records it there under a new IDRANDOMCODE value and
// commits. If the insert fails, only a message box reports it, and the code is returned in both
// cases.
QString TDataModuleMagF::GeneraCodiceRandom(int Lunghezza)
{
    // A fresh snapshot: codes handed out by other programs since count too.
    QueryAux2.close();
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QString Codice;
    // The loop ends only when a drawn code is absent from RANDOMCODE.
    for (;;) {
        Codice = CreaCodiceRandom(Lunghezza);
        QueryAux2.close();
        QueryAux2.sql().clear();
        QueryAux2.sql().add(QStringLiteral("SELECT ID FROM RANDOMCODE WHERE CODICE=") + SqlTestoQuotato(Codice));
        QueryAux2.open();
        const bool Esiste = !QueryAux2.isEmpty();
        QueryAux2.close();
        if (!Esiste) break;
    }

    const QString ID = PTabX->ValoreGeneratore(QStringLiteral("IDRANDOMCODE"));
    QueryAux2.sql().clear();
    QueryAux2.sql().add(QStringLiteral("INSERT INTO RANDOMCODE(ID,CODICE)VALUES(") + SqlTestoQuotato(ID) +
                        QStringLiteral(",") + SqlTestoQuotato(Codice) + QStringLiteral(")"));
    try {
        QueryAux2.execSQL();
        // Retaining keeps Transazione2 open for the next statement while making the new row
        // visible to others.
        Transazione2.commitRetaining();
    } catch (const std::exception&) {
        fw::ui::Messages::show(QStringLiteral("Errore interno durante l'inserimento del RANDOMCODE"), QString(),
                               fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        // An error from the rollback is dropped, so the message already shown stays the only
        // report.
        try {
            Transazione2.rollbackRetaining();
        } catch (const std::exception&) {
        }
    }
    return Codice;
}

// Only under the ZELT2012 personalisation does this produce a value. It reuses the non-empty
// CODICE3 of the article whose CODICE is Codice1, or else a fresh 5-character code recorded in
// RANDOMCODE. Under any other personalisation it shows a warning and returns an empty string.
QString TDataModuleMagF::GeneraCodice3RandomDaCodice1(const QString& Codice1)
{
    QString Result;
    if (ModelloPersonalizzazioni == QLatin1String("ZELT2012")) {
        // In the caller's transaction: an article it has just written counts.
        QueryAux1.close();
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("SELECT CODICE3 FROM ANAMAG WHERE CODICE=") + SqlTestoQuotato(Codice1) +
                            QStringLiteral(" AND COALESCE(CODICE3,'')<>''"));
        QueryAux1.open();
        if (!QueryAux1.isEmpty()) {
            QueryAux1.first();
            Result = QueryAux1.fieldByName(QStringLiteral("CODICE3"))->asString();
        }
        QueryAux1.close();
        // GeneraCodiceRandom restarts Transazione2 and commits there, not in QueryAux1's
        // transaction.
        if (Result.isEmpty()) Result = GeneraCodiceRandom(5);
    } else {
        fw::ui::Messages::show(QStringLiteral("Attenzione: personalizzazione GeneraCodice3Random non trovata"),
                               QString(), fw::ui::Icon::Warning, fw::ui::Buttons::Ok);
    }
    return Result;
}
