/*
 * Opens the query tool's form. The grid command reaches ApriQueryGriglia, which picks its path
 * from the grid's TipoTabella. A query grid builds a Table on its table name, a table grid passes
 * its own table, and a memory grid first copies its rows into its scratch local table. Every path
 * ends in ApriInterrogazioneTabella, which opens a private Database, Transaction and Table, builds
 * and shows the form through mostraModale, then tears them down. A busy cursor is held in a
 * std::optional and reset before anything could wait for a person.
 */
#include "querytool/ApriQuery.h"
#include "querytool/ComandiRisposta.h"
#include "querytool/form/IBLquery.h"
#include "querytool/form/IBLqueryView.h"
#include "foundation/grid/DGXGrid.h"
#include "foundation/grid/DGXGridSQL.h"
#include "foundation/MemDS.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Protetto.h"
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <memory>
#include <optional>

namespace {

// This is a function-local static, so the hook exists at first use whatever the order of static
// initialisation. It stays empty until SetMostraQueryForm stores a function.
std::function<void(TIBLQueryForm&)>& mostra()
{
    static std::function<void(TIBLQueryForm&)> f;
    return f;
}

// Shows the form; the busy cursor of the opening goes before anyone is asked.
void mostraModale(TIBLQueryForm& Form, std::optional<fw::ui::CursoreAttesa>& Attesa)
{
    // The busy cursor goes before any of the three ways of showing the form.
    Attesa.reset();
    if (mostra()) {
        mostra()(Form);
        return;
    }
    const QString p = QGuiApplication::platformName();
    // On these platforms nobody could close a window, so the form is only activated and the call
    // returns at once.
    if (p == QLatin1String("offscreen") || p == QLatin1String("minimal")) {
        Form.FormActivate();
        return;
    }
    TIBLQueryView vista(Form);
    // exec blocks until the view is closed.
    vista.exec();
}

// The stored fields of a dataset, as a scratch table can hold them.
fw::FieldDefs campiDaCopiare(const fw::DataSet& Sorgente)
{
    fw::FieldDefs out;
    for (fw::FieldDef d : Sorgente.fieldDefs()) {
        // Only fields of the Data kind are copied; fields of any other kind are left out.
        if (d.kind != fw::FieldKind::Data) continue;
        // Required is dropped so that a null source value can be posted. AutoInc becomes Integer,
        // so the source's numbers are stored as plain values.
        d.required = false;
        if (d.type == fw::FieldType::AutoInc) d.type = fw::FieldType::Integer;
        out << d;
    }
    return out;
}

bool stessiCampi(const fw::FieldDefs& a, const fw::FieldDefs& b)
{
    // Fields are compared by position, with names compared without case, and by type. Sizes are
    // not compared, so a string field with a new width still counts as the same.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].type != b[i].type) return false;
    return true;
}

// The in-memory rows into the grid's scratch table, values with their types;
// the whole copy is undone on an error.
void copiaInAppoggio(fw::DataSet& Sorgente, fw::platform::LocalTable& Appoggio)
{
    const fw::FieldDefs campi = campiDaCopiare(Sorgente);
    Appoggio.close();
    // A file that is missing or fails to open is created again. One that opens is kept only if its
    // fields match the source.
    bool crea = !Appoggio.exists() || !Appoggio.open();
    if (!crea) {
        crea = !stessiCampi(Appoggio.table().fieldDefs(), campi);
        Appoggio.close();
    }
    if (crea) {
        // The folder is made first so that createTable has somewhere to write.
        QDir().mkpath(QFileInfo(Appoggio.filePath()).path());
        Appoggio.createTable(campi);
    }
    // If the table cannot be opened here, its busy error is thrown.
    if (!Appoggio.open()) throw Appoggio.busyError();
    fw::Transaction& tr = Appoggio.transaction();
    fw::Table& t = Appoggio.table();
    try {
        // The table is closed, emptied inside the transaction and reopened before any row is
        // appended.
        t.close();
        if (!tr.active()) tr.start();
        t.emptyTable();
        t.open();
        const fw::Bookmark b = Sorgente.bookmark();
        for (Sorgente.first(); !Sorgente.eof(); Sorgente.next()) {
            t.append();
            for (int i = 0; i < campi.size(); ++i) {
                // Source fields are looked up by name. A name the source lacks is stored as a null
                // QVariant.
                fw::Field* s = Sorgente.findField(campi[i].name);
                t.field(i)->setValue(s ? s->value() : QVariant());
            }
            t.post();
        }
        // The loop left the source at its end. Its earlier row is restored, but only if the
        // bookmark is still valid.
        if (!b.isNull() && Sorgente.bookmarkValid(b)) Sorgente.gotoBookmark(b);
        if (tr.active()) tr.commit();
        t.open();
    } catch (...) {
        // On any error, a pending append is cancelled and the transaction is rolled back, so the
        // scratch table keeps none of the partial copy. The error is then rethrown.
        if (t.state() == fw::DataSetState::Insert) t.cancel();
        if (tr.active()) tr.rollback();
        throw;
    }
}

} // namespace

// Storing an empty function brings back the default display.
void SetMostraQueryForm(std::function<void(TIBLQueryForm&)> f) { mostra() = std::move(f); }

void ApriInterrogazioneTabella(fw::Table& Tabella, fw::Database& Database, const QString& DirBin,
                               const QString& DirLavoro, const QString& Sezione, bool EseguiOra,
                               const QString& FileImpostazioni, int Utente, const TOpzioniApertura& Opzioni)
{
    // Connecting, reading the table's fields and building the definition
    // take a while on a large table.
    std::optional<fw::ui::CursoreAttesa> attesa(std::in_place);
    // Each object has one owner and is freed on every way out, in reverse order.
    auto db = std::make_unique<fw::Database>(Database.databaseName());
    // The caller's connection parameters are copied, and login is turned off so the private
    // connection never asks for credentials.
    db->params() = Database.params();
    db->loginPrompt = false;
    auto tr = std::make_unique<fw::Transaction>(db.get());
    // The transaction parameters come from the caller's table, if that table has a transaction.
    if (Tabella.transaction()) tr->params() = Tabella.transaction()->params();
    db->setDefaultTransaction(tr.get());
    // The connect, start and open calls may throw; the unique_ptrs then free the objects in
    // reverse order.
    db->connect();
    tr->start();
    auto tabella = std::make_unique<fw::Table>(db.get(), tr.get());
    tabella->setTableName(Tabella.tableName());
    tabella->open();

    QString lavoro = DirLavoro, bin = DirBin;
    // An empty directory is read from the settings file's section, with "C:\\WINDOWS" as the
    // default.
    if (lavoro.isEmpty() || bin.isEmpty()) {
        const fw::platform::IniFile ini(fw::platform::toLocalPath(FileImpostazioni));
        if (lavoro.isEmpty()) lavoro = ini.readString(Sezione, QStringLiteral("Directory di lavoro"), QStringLiteral("C:\\WINDOWS"));
        if (bin.isEmpty()) bin = ini.readString(Sezione, QStringLiteral("Directory bin"), QStringLiteral("C:\\WINDOWS"));
    }
    {
        // The form lives in its own scope, so it is destroyed before the table it was given is
        // closed.
        TIBLQueryForm form(nullptr, Utente, db.get(), Sezione, lavoro, bin, tabella.get());
        InstallaComandiRisposta(form);
        form.EseguiAdAttivazione = EseguiOra;
        form.FileImpostazioni = FileImpostazioni;
        form.SoloRisposta = Opzioni.SoloRisposta;
        form.UnRecordAdApertura = Opzioni.UnRecordAdApertura;
        mostraModale(form, attesa);
    }
    // Teardown runs in this order: table, commit, transaction, disconnect.
    tabella->close();
    tabella.reset();
    if (tr->active()) tr->commit();
    tr.reset();
    db->disconnect();
}

void ApriInterrogazione(fw::Table& Tabella, fw::Database& Database, const QString& DirBin, const QString& DirLavoro,
                        const QString& Sezione, bool EseguiOra, const QString& FileImpostazioni)
{
    // It uses user 0 and the default opening options.
    ApriInterrogazioneTabella(Tabella, Database, DirBin, DirLavoro, Sezione, EseguiOra, FileImpostazioni, 0);
}

void ApriQueryGriglia(TDGXGrid& Griglia)
{
    std::optional<fw::ui::CursoreAttesa> attesa(std::in_place);
    fw::DataSet* ds = Griglia.SorgenteDati();
    if (!ds) return;
    // Types 0, 1 and 2 are the query, table and memory grids; any other value does nothing.
    switch (Griglia.TipoTabella) {
    case 0: {
        auto* q = dynamic_cast<fw::Query*>(ds);
        if (!q || !q->database()) return;
        QString nome = Griglia.NomeTabella();
        // With no table name, the name is taken from the grid's initial SQL lines, joined with
        // spaces.
        if (nome.isEmpty()) nome = NomeTabellaDaSQL(Griglia.SQLIniziale.join(QLatin1Char(' ')));
        fw::Table t(q->database(), q->transaction());
        t.setTableName(nome);
        t.open();
        // The cursor is dropped before the nested opener, which holds its own cursor.
        attesa.reset();
        ApriInterrogazioneTabella(t, *q->database(), Griglia.DirectoryBin, Griglia.DirectoryLavoro,
                                  Griglia.SezioneImpostazioni, false, Griglia.FileImpostazioni, Griglia.Utente);
        // t is a temporary Table on the grid's own connection and transaction, used only to pass
        // the name and parameters.
        t.close();
        break;
    }
    case 1: {
        auto* t = dynamic_cast<fw::Table*>(ds);
        if (!t || !t->database()) return;
        attesa.reset();
        ApriInterrogazione(*t, *t->database(), Griglia.DirectoryBin, Griglia.DirectoryLavoro,
                           Griglia.SezioneImpostazioni, false, Griglia.FileImpostazioni);
        break;
    }
    case 2: {
        fw::platform::LocalTable* appoggio = Griglia.TabellaAppoggio;
        if (!appoggio) return;
        // The copy runs under the busy cursor. A failure propagates to the caller, which is
        // eseguiProtetto when the grid command runs it.
        copiaInAppoggio(*ds, *appoggio);
        attesa.reset();
        ApriInterrogazione(appoggio->table(), appoggio->database(), Griglia.DirectoryBin, Griglia.DirectoryLavoro,
                           Griglia.SezioneImpostazioni, false, Griglia.FileImpostazioni);
        break;
    }
    default: break;
    }
}

void RegistraQueryTool()
{
    // The grid's command runs in a Qt handler: an error ends in its box.
    TDGXGrid::RegistraApriQuery([](TDGXGrid& Griglia) { fw::ui::eseguiProtetto([&] { ApriQueryGriglia(Griglia); }); });
}
