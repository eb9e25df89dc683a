# The section [RUN] of a batch file, extracted as VORDAXIL does it: lines compared upper-cased and
# without outer blanks, the next two non-empty lines as header lines (one without "=" ends it),
# the script lines as read, with their line ends, up to [ENDSCRIPT].
#   perl extract_section.pl BATCHFILE > SCRIPTFILE
use strict;
use warnings;
binmode STDOUT;
open(my $in, '<:raw', $ARGV[0]) or exit 2;
my $state = 0;
while (my $line = <$in>) {
    (my $normalised = uc $line) =~ s/\r?\n\z//;
    $normalised =~ s/^ +| +$//g;
    if ($state == 0) { $state = 1 if $normalised eq '[RUN]'; next; }
    if ($state < 3) {
        next if $normalised eq '';
        exit 1 unless index($normalised, '=') >= 0;
        ++$state;
        next;
    }
    last if $normalised eq '[ENDSCRIPT]';
    print $line;
}
