/* examples(names, files): runs each example named, in an interpreter of its
   own under a line "== name", then says the rate, channels, bits and samples
   that SoX reads in each file named. */
parse arg names, files
parse source . . me
dir = left(me, lastpos('/tests/e2e/', me))'examples/'
do k = 1 to words(names)
  name = word(names, k)
  say '==' name
  address system 'regina "'dir || name'.rexx"'
end
say '== the files: rate, channels, bits, samples'
address system 'for f in' files'; do',
  'echo $f $(soxi -r $f) $(soxi -c $f) $(soxi -b $f) $(soxi -s $f); done'
return ''
