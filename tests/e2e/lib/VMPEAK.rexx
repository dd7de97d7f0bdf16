/* Run as a program: says the peak address space, in KiB, of an interpreter
   that has loaded the library. The runner adds a script's memory limit to
   it (see run_script.sh). */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
status = '/proc/self/status'
do 100
  parse value linein(status) with key kib .
  if key = 'VmPeak:' then leave
end
say kib
