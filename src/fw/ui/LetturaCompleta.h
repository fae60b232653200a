#pragma once
// A move to the last row of a dataset read from a cursor (Ctrl+End in a
// grid) first reads every row still to come.
namespace fw { class DataSet; }

namespace fw::ui {

// Reads the rows of the dataset still to be read, in steps, under the busy
// cursor; when that lasts more than a moment the progress box shows, and its
// "Annulla" stops the reading where it is (the rows read so far stay).
// False when the person stopped it.
bool leggiFinoInFondo(fw::DataSet& Dati);

} // namespace fw::ui
