/* minimum(p): -32768 at p, which WavPoke cannot write: the echo of 16384,
   put just before p, times -2. */
parse arg p
call fill p - 1, 16384
call WavEco p - 1, 2, 1, -2
return ''
