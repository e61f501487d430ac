// The first two lines of the server's accounting file, its marker and the
// column titles, written out by hand for the tests of the console's readers.
#pragma once

#include <string>

namespace kestrel::test {

inline const std::string kAccountingHead =
    "%%BeginData: accounting\r\n"
    "Job-State,Queue,JobID,Spool-Date,Spool-Time,Job-Size,Creator,Job-For,Creation-Date,"
    "Job-Title,Job-Error,Start-Time,Run-Time,Account,Copies,Pages,Black-Pages,CMYK-Pages,"
    "Paper-Size,Collate,Special-Media,Manual-Feed,Error-String\r\n";

} // namespace kestrel::test
