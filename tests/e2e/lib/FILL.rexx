/* fill(p, v1, v2, ...): sets the samples from p on to the values given
   (-32767 to 32767; WavPoke takes fractions of full scale). */
parse arg p
do i = 2 to arg()
  v = arg(i)
  if abs(v) < 32767 then v = v + sign(v) / 2  /* clear of truncation */
  call WavPoke p + i - 2, v / 32767
end
return ''
