# The section [RUN] of a batch file, extracted as VORDAXIL does it: lines compared upper-cased
# and without outer blanks, the two header lines' text after "=", the script lines as read up
# to [ENDSCRIPT], written with CR LF to the file named by the variable `out`.
#   awk -v out=FILE -f extract_section.awk BATCHFILE
BEGIN { state = 0 }
{
    line = $0
    sub(/\r$/, "", line)
    normalised = toupper(line)
    gsub(/^ +| +$/, "", normalised)
}
state == 0 { if (normalised == "[RUN]") state = 1; next }
state == 1 || state == 2 {
    if (normalised == "") next
    equals = index(normalised, "=")
    if (equals == 0) exit 1
    value = substr(normalised, equals + 1)
    if (state == 1) interpreter = value; else options = value
    state++
    next
}
state == 3 { if (normalised == "[ENDSCRIPT]") exit 0; printf "%s\r\n", line > out }
