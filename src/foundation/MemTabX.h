#pragma once
// The parameter cache of TTabXForm: an in-memory dataset with the fields
// Codice (auto-increment), Tipo, Nome, Numero, Testo, Data, Memo, Livello1,
// Livello2, Utente. Its rows live only while it is open.
#include "fw/data/DataSet.h"

class TMemTabXData : public fw::DataSet {
public:
    TMemTabXData();

protected:
    void internalOpen() override;
    void internalPost(Record& rec, bool inserting, const Record* old) override;

private:
    qint64 m_prossimoCodice = 1;
};
