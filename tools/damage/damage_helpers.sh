# Byte-level damage for the damaged-data tests; sourced by both of them.

# xor 0x5A into FILE at offsets FROM, FROM+STEP, ... below TO (clipped to the file).
flip() { # file from to step
  perl -e 'my ($f, $a, $b, $s) = @ARGV; open(my $h, "+<", $f) or die; binmode $h; my $n = -s $f;
    $b = $n if $b > $n; for (my $i = $a; $i < $b; $i += $s) { seek($h, $i, 0); read($h, my $c, 1);
    seek($h, $i, 0); print $h chr(ord($c) ^ 0x5A); } close $h' "$@"
}
# A little-endian 32-bit value into FILE at OFFSET.
put32() { perl -e 'open(my $h, "+<", $ARGV[0]) or die; binmode $h; seek($h, $ARGV[1], 0);
    print $h pack("V", $ARGV[2]); close $h' "$@"; }
# The little-endian 32-bit value of FILE at OFFSET.
get32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
size() { stat -c %s "$1"; }
# FILE cut to PERCENT of its size.
cut_to() { truncate -s $(($(size "$2") * $1 / 100)) "$2"; } # percent file
