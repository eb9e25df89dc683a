# The section [RUN] of a batch file with CR LF lines, extracted as VORDAXIL does it: the tag
# line in any case and with outer blanks, the next two non-empty lines as header lines (one
# without "=" ends it), then the script lines as read, with their line ends, up to [ENDSCRIPT].
#   sed -n -f extract_section.sed BATCHFILE > SCRIPTFILE
/^ *\[[Rr][Uu][Nn]\] *\r\{0,1\}$/b header1
d
:header1
n
/^\r\{0,1\}$/b header1
/=/!q 1
:header2
n
/^\r\{0,1\}$/b header2
/=/!q 1
:script
n
/^ *\[[Ee][Nn][Dd][Ss][Cc][Rr][Ii][Pp][Tt]\] *\r\{0,1\}$/q
p
b script
