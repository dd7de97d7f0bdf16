/* The examples of the filters and effects reference run as documented, each
   in an interpreter of its own; the files they write are checked by SoX. */
parse source . . me
examples = left(me, lastpos('/', me)) || '../../examples/'
do k = 1 to 3
  name = word('reverb_taps dc_removal compressor', k)
  say '==' name
  address system 'regina "'examples || name'.rexx"'
end
say '== the files: rate, channels, bits, samples'
address system 'for f in reverb.wav compressed.wav; do',
  'echo $f $(soxi -r $f) $(soxi -c $f) $(soxi -b $f) $(soxi -s $f); done'
