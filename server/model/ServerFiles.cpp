// File formats of the simulated server (see ServerFiles.h).
#include "ServerFiles.h"

#include "ModelText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tq80 {

namespace {

std::string Hex(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

// One print option of the option description. The console builds one
// configuration item per section; "default" is the shown default (for
// choices the position in the choice list) and ticket the value a new
// job's ticket carries, consistent with it.
struct OptionDef
{
    const char* section;
    const char* lines; // type, detect and the rest, each ending in CR LF
    const char* key;
    const char* ticket;
};

const OptionDef kOptions[] = {
    {"Copies", "type=i\r\ndetect=CP\r\ndefault=1\r\nmin=1\r\nmax=999\r\nsimple=1\r\n", "CP", "=1"},
    {"Paper Size",
     "type=c\r\ndetect=PS\r\nC00=Letter=1\r\nC01=Legal=3\r\nC02=A4=4\r\nC03=A5=5\r\nC04=B5=6\r\n"
     "C05=Tabloid=7\r\nC06=B4=8\r\nC07=A3=9\r\ndefault=2\r\nsimple=1\r\n",
     "PS", "=4"},
    {"Paper Source",
     "type=c\r\ndetect=IT\r\nC00=Automatic=0\r\nC01=Manual Feed=1\r\nC02=Tray 1=3\r\nC03=Tray 2=4\r\n"
     "C04=Tray 3=5\r\nC05=Tray 4=6\r\ndefault=0\r\nsimple=1\r\n",
     "IT", "=0"},
    {"Media Type",
     "type=c\r\ndetect=MT\r\nC00=Plain Paper=0\r\nC01=Transparency=1\r\nC03=Heavy Weight=3\r\n"
     "C04=Special Heavy=4\r\nC05=Coated=5\r\ndefault=0\r\n",
     "MT", "=0"},
    {"Duplex",
     "type=c\r\ndetect=DU\r\nC00=Off=0\r\nC01=Long Edge=1\r\nC02=Short Edge=2\r\ndefault=0\r\nsimple=1\r\n",
     "DU", "=0"},
    {"Colour Mode",
     "type=c\r\ndetect=CM\r\nC00=Colour=0\r\nC01=Black and White=1\r\ndefault=0\r\nsimple=1\r\n", "CM", "=0"},
    // Collate and face-up output share the output bits OU (1 and 32); the
    // console ORs the two items' values into one token.
    {"Collate", "type=c\r\ndetect=OU\r\nC00=Off=0\r\nC01=On=1\r\ndefault=1\r\nsimple=1\r\n", "OU", "=1"},
    {"Face Up Output", "type=c\r\ndetect=OU\r\nC00=Off=0\r\nC01=On=32\r\ndefault=0\r\n", nullptr, nullptr},
    {"Feed Direction", "type=c\r\ndetect=RF\r\nC00=Long Edge=0\r\nC01=Short Edge=1\r\ndefault=0\r\n", "RF",
     "=0"},
    {"Brightness", "type=i\r\ndetect=BR\r\ndefault=100\r\nmin=0\r\nmax=200\r\nprompt=Percent\r\n", "BR",
     "=100"},
    // The ticket holds 1/gamma: scaling -1 shows the reciprocal.
    {"Gamma", "type=f\r\ndetect=GM\r\ndefault=2.0\r\nmin=0.25\r\nmax=1.0\r\nscaling=-1\r\n", "GM", "=0.5"},
    // The ticket holds twice the shown density.
    {"Toner Density", "type=f\r\ndetect=TD\r\ndefault=1.0\r\nmin=1\r\nmax=4\r\nscaling=2\r\n", "TD", "=2"},
    {"Account", "type=r\r\ndetect=AC\r\ndefault=\r\naccess=operator\r\n", "AC", "=\"\""},
    {"Job Note", "type=n\r\ndetect=A1\r\ndefault=\r\n", "A1", "=\"\""},
};

struct Label
{
    long code;
    const char* text;
};
const Label kPaperLabels[] = {{1, "Letter"},    {2, "Executive"},  {3, "Legal"},   {4, "A4"},
                              {5, "A5"},        {6, "B5"},         {7, "Tabloid"}, {8, "B4"},
                              {9, "A3"},        {10, "Statement"}, {11, "Folio"},  {12, "SRA3"},
                              {13, "Postcard"}, {14, "A6"},        {15, "Custom"}};
const Label kMediaLabels[] = {
    {0, "Plain Paper"}, {1, "Transparency"}, {3, "Heavy Weight"}, {4, "Special Heavy"}, {5, "Coated"}};

std::string SixDigits(std::uint32_t n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06u", n % 1000000u);
    return buf;
}

// The lines of a text, without their CR and LF.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find_first_of("\r\n", p);
        if (e == std::string_view::npos)
            e = text.size();
        lines.push_back(text.substr(p, e - p));
        p = e;
        if (p < text.size() && text[p] == '\r')
            ++p;
        if (p < text.size() && text[p] == '\n')
            ++p;
    }
    return lines;
}

std::string_view SkipBlanks(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

} // namespace

std::string StatusText(const StatusValues& v)
{
    std::vector<std::uint32_t> list = {v.pauseBits,
                                       5,
                                       1,
                                       0,
                                       v.copierType & 0x0F,
                                       v.stateWord,
                                       v.stateDetail,
                                       v.jobStorageFigure,
                                       v.value8,
                                       v.printFigure1,
                                       v.printFigure2,
                                       v.printFigure3,
                                       v.jobListGeneration,
                                       v.rippingJobId,
                                       v.rippingPage,
                                       v.rippingDone,
                                       v.storageFree,
                                       v.storageTotal,
                                       v.secondStorageFree,
                                       v.secondStorageTotal};
    std::size_t trays = std::min<std::size_t>(v.trays.size() / 3, 8);
    list.push_back(static_cast<std::uint32_t>(trays));
    list.insert(list.end(), v.trays.begin(), v.trays.begin() + static_cast<long>(trays * 3));
    std::string text = "%%BeginData\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += ',';
        text += Hex(list[i]);
    }
    text += "\n%%EndData";
    return text;
}

std::string JobCreatorText(const SJob& job)
{
    if (job.queue == kFormQueue)
        return "Stored form";
    return job.creator;
}

std::string JobListText(const std::vector<const SJob*>& jobs)
{
    std::string out = "% Tq80 job list\n%%BeginData\n";
    std::size_t n = 0;
    for (const SJob* j : jobs) {
        if (n == kMaxListedJobs)
            break;
        char head[96];
        std::snprintf(head, sizeof head, "%s%u,%d,%u,%lld,", n == 0 ? "" : " ", j->Flags(), j->queue,
                      j->number, static_cast<long long>(j->spoolTime));
        out += head;
        out += '"' + FieldText(LocalTimeText(j->spoolTime, "%Y-%m-%d %H:%M:%S")) + "\",";
        out += std::to_string(j->pages) + ",";
        out += '"' + FieldText(JobCreatorText(*j)) + "\",";
        out += '"' + FieldText(j->owner) + "\",";
        out += '"' + FieldText(j->kind) + "\",";
        out += '"' + FieldText(j->name) + "\"\n";
        ++n;
    }
    return out;
}

std::string TicketPath(std::uint32_t jobNumber)
{
    return "/orvellia/queue/" + SixDigits(jobNumber) + ".jtk";
}

std::string JobDataPath(std::uint32_t jobNumber)
{
    return "/orvellia/queue/" + SixDigits(jobNumber) + ".dat";
}

std::string TicketFileText(std::uint32_t jobNumber, const CTicketOptions& options)
{
    return "%%Tq80-Ticket: " + SixDigits(jobNumber) + "\n" + options.ToString() + "\n";
}

bool MergeWithinTicketFile(CTicketOptions& ticket, const CTicketOptions& extra)
{
    bool all = true;
    for (const auto& [key, value] : extra.Entries()) {
        CTicketOptions tried = ticket;
        tried.Set(key, value);
        if (TicketFileText(0, tried).size() <= kMaxTicketFile)
            ticket = std::move(tried);
        else
            all = false;
    }
    return all;
}

std::optional<CTicketOptions> ReadTicketFile(std::string_view text)
{
    std::size_t p = text.find("%%");
    if (p == std::string_view::npos)
        return std::nullopt;
    std::size_t lf = text.find('\n', p);
    if (lf == std::string_view::npos)
        return std::nullopt;
    return CTicketOptions::ParseTicket(text.substr(lf + 1));
}

CTicketOptions DefaultTicket()
{
    CTicketOptions t;
    t.SetMode('=');
    for (const OptionDef& o : kOptions)
        if (o.key)
            t.Set(o.key, o.ticket);
    return t;
}

std::string OptionDescription()
{
    std::string out;
    for (const OptionDef& o : kOptions) {
        out += "[";
        out += o.section;
        out += "]\r\n";
        out += o.lines;
        out += "\r\n";
    }
    return out;
}

std::string ConfigFileText(const std::string& adminPassword, const std::string& operatorPassword,
                           const std::vector<RightEntry>& rights)
{
    std::string out = "%%BeginData:\r\n";
    out += "[0]\r\npwd=" + adminPassword + "\r\n\r\n";
    out += "[100]\r\npwd=" + operatorPassword + "\r\n\r\n";
    out += "[rights]\r\n";
    for (const RightEntry& r : rights) {
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%08x", r.mask);
        out += r.name + "=" + mask + "\r\n";
    }
    out += OptionDescription();
    return out;
}

StoredConfig ReadStoredConfig(std::string_view text)
{
    // The console keeps the file as a zero-terminated text: whatever follows
    // a zero byte (its sender adds one at the end) it would never see, so
    // nothing after one is taken, and no zero byte reaches the served file.
    text = text.substr(0, text.find('\0'));
    StoredConfig c;
    // Markers count only at the start of a line (after blanks): a password
    // is the rest of its "pwd=" line whatever it holds, so one containing
    // "[rights]" or "[100]pwd=" neither ends the password part nor sets the
    // other level's password. The first block of each level counts, and the
    // rights section ends the password part.
    const std::vector<std::string_view> lines = Lines(text);
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        std::string_view line = SkipBlanks(lines[i]);
        if (line.starts_with("[rights]"))
            break;
        std::optional<std::string>* slot = line.starts_with("[0]")     ? &c.adminPassword
                                           : line.starts_with("[100]") ? &c.operatorPassword
                                                                       : nullptr;
        if (!slot)
            continue;
        // "pwd=" follows the key on its line or on the next line that is not blank.
        std::string_view rest = SkipBlanks(line.substr(line.find(']') + 1));
        std::size_t at = i;
        while (rest.empty() && at + 1 < lines.size())
            rest = SkipBlanks(lines[++at]);
        if (!rest.starts_with("pwd="))
            continue;
        i = at;
        rest.remove_prefix(4);
        // The console types at most 32 characters: a longer password is one
        // nobody could log on with, so the level keeps the one it has.
        if (!*slot && rest.size() <= kMaxPassword)
            *slot = std::string(rest);
    }
    if (i == lines.size())
        return c;
    // The rights lines: from the rest of the "[rights]" line up to the next
    // line that starts a section.
    for (std::size_t k = i; k < lines.size(); ++k) {
        std::string_view line = SkipBlanks(lines[k]);
        if (k == i)
            line = SkipBlanks(line.substr(8));
        else if (line.starts_with("["))
            break;
        if (line.empty() || line[0] == ';' || line[0] == '=')
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq > 127)
            continue;
        std::string name = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (name.empty() || value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])))
            continue;
        errno = 0;
        char* end = nullptr;
        unsigned long long mask = std::strtoull(value.c_str(), &end, 0);
        if (end == value.c_str() || errno == ERANGE || mask > 0xFFFFFFFFull)
            continue;
        c.rights.push_back({name, static_cast<std::uint32_t>(mask)});
    }
    return c;
}

std::string AccountingHead()
{
    return "%%BeginData: accounting\r\n"
           "Job-State,Queue,JobID,Spool-Date,Spool-Time,Job-Size,Creator,Job-For,Creation-Date,Job-Title,"
           "Job-Error,Start-Time,Run-Time,Account,Copies,Pages,Black-Pages,CMYK-Pages,Paper-Size,Collate,"
           "Special-Media,Manual-Feed,Error-String\r\n";
}

namespace {

// One record with each quoted text cut to room characters.
std::string AccountingLineWith(const AccountingRecord& r, std::size_t room)
{
    auto q = [room](const std::string& s) { return "\"" + FieldText(s, room) + "\""; };
    std::string out;
    out += std::to_string(r.jobState) + ",";
    out += std::to_string(r.queue) + ",";
    out += std::to_string(r.jobId) + ",";
    out += std::to_string(r.spoolDate) + ",";
    out += LocalTimeText(r.spoolDate, "%H:%M:%S") + ",";
    out += std::to_string(r.size) + ",";
    out += q(r.creator) + ",";
    out += q(r.jobFor) + ",";
    out += q(r.creationDate) + ",";
    out += q(r.title) + ",";
    out += std::to_string(r.jobError) + ",";
    out += (r.startTime ? LocalTimeText(r.startTime, "%H:%M:%S") : std::string()) + ",";
    out += std::to_string(r.runTime) + ",";
    out += q(r.account) + ",";
    out += std::to_string(r.copies) + ",";
    out += std::to_string(r.pages) + ",";
    out += std::to_string(r.blackPages) + ",";
    out += std::to_string(r.cmykPages) + ",";
    out += r.paperSize + ",";
    out += std::string(r.collate ? "1" : "0") + ",";
    out += r.specialMedia + ",";
    out += std::string(r.manualFeed ? "1" : "0") + ",";
    out += q(r.errorString) + "\r\n";
    return out;
}

} // namespace

std::string AccountingLine(const AccountingRecord& r)
{
    // The console uses at most 512 characters of a line and drops the rest,
    // which would take the last columns (the error text) with it: the texts
    // are cut, all alike, until the record fits.
    constexpr std::size_t kMaxLine = 512;
    std::string line;
    for (std::size_t room = 127;; room -= 8) {
        line = AccountingLineWith(r, room);
        if (line.size() - 2 <= kMaxLine || room <= 15)
            return line;
    }
}

std::string KeepAccountingWithin(std::string file)
{
    static_assert(kMaxAccountingRecords + 4096 < kMaxAccountingFile);
    if (file.size() <= kMaxAccountingRecords)
        return file;
    const std::size_t first = file.find('\n');
    const std::size_t second = first == std::string::npos ? first : file.find('\n', first + 1);
    if (second == std::string::npos || second + 1 > kMaxAccountingRecords) {
        // No two leading lines that leave room for records: not a file the
        // server wrote; it starts again from its head.
        return AccountingHead();
    }
    const std::size_t head = second + 1;
    // Whole records go, the oldest first, until the rest fits.
    const std::size_t cut = file.find('\n', head + (file.size() - kMaxAccountingRecords) - 1);
    if (cut == std::string::npos)
        file.resize(head);
    else
        file.erase(head, cut + 1 - head);
    return file;
}

long AccountingJobState(std::string_view line)
{
    std::uint32_t v = 0;
    if (!ReadNumber(line, v))
        return -1;
    return static_cast<long>(v);
}

std::string PaperLabel(long code)
{
    for (const Label& l : kPaperLabels)
        if (l.code == code)
            return l.text;
    return "Unknown";
}

std::string MediaLabel(long code)
{
    for (const Label& l : kMediaLabels)
        if (l.code == code)
            return l.text;
    return "Plain Paper";
}

std::string MediaFileText(int copierType)
{
    // Every model feeds Letter and A4 by hand; the large models also take
    // the big sheets, and only the production models the heavy media.
    const bool large = copierType != 1 && copierType != 14 && copierType != 0;
    const bool heavy = copierType == 6 || copierType == 7 || copierType == 10 || copierType == 11 ||
                       copierType == 12 || copierType == 9;
    std::string out = "%%BeginData:\r\n\r\n; calibration media of this copier model\r\n";
    out += "<tintwise-papersizes>\r\n";
    out += "Manual Feed: Letter=PS-1,RF-0,IT-1\r\n";
    out += "Manual Feed: SEF Letter=PS-1,RF-1,IT-1\r\n";
    out += "Manual Feed: Legal=PS-3,RF-0,IT-1\r\n";
    out += "Manual Feed: A4=PS-4,RF-0,IT-1\r\n";
    out += "Manual Feed: SEF A4=PS-4,RF-1,IT-1\r\n";
    if (large) {
        out += "Manual Feed: Tabloid=PS-7,RF-0,IT-1\r\n";
        out += "Manual Feed: A3=PS-9,RF-0,IT-1\r\n";
    }
    if (heavy)
        out += "Manual Feed: Leafkit=PS-4,RF-1,IT-1,MT-3\r\n";
    out += "\r\n<tintwise-mediatypes>\r\n";
    out += "Normal Paper=\r\n";
    out += "Heavy Weight Paper=MT-3\r\n";
    if (heavy)
        out += "Special Heavy Paper=MT-4\r\n";
    out += "Coated Paper=MT-5\r\n";
    if (copierType == 9)
        out += "Transparency=MT-1\r\n";
    return out;
}

} // namespace tq80
