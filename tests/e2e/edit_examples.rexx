/* The examples of the editing and generator reference run as documented,
   each in an interpreter of its own; the files they write are checked by
   SoX. */
parse source . . me
examples = left(me, lastpos('/', me)) || '../../examples/'
do k = 1 to 4
  name = word('test_tone fade_out crossfade peak_search', k)
  say '==' name
  address system 'regina "'examples || name'.rexx"'
end
say '== the files: rate, channels, bits, samples'
address system 'for f in tone_1khz.wav fade_out.wav crossfade.wav; do',
  'echo $f $(soxi -r $f) $(soxi -c $f) $(soxi -b $f) $(soxi -s $f); done'
